/*
 * Builds a UGUIRoot on simulated screens and checks the canvas scaling, the black bands, the
 * camera, the shared instance and the notch adaptation. A test sets the screen size and safe area,
 * creates the root, then advances a frame or calls the adaptation directly, and reads sizes back
 * in canvas units. Instance, SortingLayer and ScreenMatchMode are static and outlive a root, so
 * the expected values depend on that state being reset between tests.
 */
#include "engine/ui/ugui_root.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/scene/layer_mask.h"
#include "tests/engine/ui/ui_widget_fixture.h"

namespace orv {
namespace {

class UGUIRootTest : public test::UiWidgetFixture {
 protected:
  // A screen with a notch of `notch` pixels at the top (the platform's safe area below it).
  static void Phone(int w, int h, int notch = 0) {
    host::Screen::SetResolution(w, h, true);
    // The rectangle starts at the bottom left, so a notch of 90 on a height of 2340 leaves 2250
    // below it.
    host::Screen::SetSafeArea(
        host::Rect(0, 0, static_cast<float>(w), static_cast<float>(h - notch)));
  }
  static std::shared_ptr<UGUIRoot> Root() {
    return host::SceneObject::Create("UI Root")->AddComponent<UGUIRoot>();
  }
  // Returns a bare pointer that owns nothing, so the component's object has to outlive its use.
  static host::RectTransform* RectOf(const std::shared_ptr<host::Component>& c) {
    return host::RectTransform::Of(c->transform().get());
  }
};

TEST_F(UGUIRootTest, ScreensChooseTheMatchAndTheBands) {
  struct Case {
    int w, h;
    float match;
    float canvas_h;  // canvas units
    float band;      // 0: no bands
  };
  // The design size is 640 x 1138, a ratio of 1.7781. 1080 x 1920 has 1.7778, just below it, so
  // the height is matched and the canvas is 1138 high. 1080 x 2340 is taller, so the width is
  // matched: 640 * 2340 / 1080 = 1386.67. With content 640 * 2.001 = 1280.64 high, about 53 is
  // left at either end. 1080 x 2160 gives 1280, which leaves no room for bands.
  for (const Case& c : {Case{1080, 1920, 1, 1138, 0}, Case{1080, 2340, 0, 1386.67f, 53},
                        Case{1080, 2160, 0, 1280, 0}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    ResetWorld();
    CaptureEngineLines();
    // The third case expects no "PhoneAdaptive" line, so lines kept from the second would make it
    // fail.
    lines_.clear();
    Phone(c.w, c.h, 90);
    auto root = Root();
    EXPECT_EQ(UGUIRoot::ScreenMatchMode, c.match);
    EXPECT_EQ(root->CanvasScaler()->matchWidthOrHeight(), c.match);
    Frame();
    const host::Vector2 size = root->UGUICanvasRectTransform()->rect().size();
    EXPECT_NEAR(size.y, c.canvas_h, 0.01f);
    EXPECT_NEAR(size.x, c.match == 0 ? 640 : 1138.0f * c.w / c.h, 0.01f);
    EXPECT_NEAR(root->AdaptiveDistance(), c.band, 0.5f);
    EXPECT_FALSE(root->NoSafeRect()->gameObject()->activeSelf()) << "bands hidden at first";
    EXPECT_EQ(root->SafeRect()->anchorMax(), host::Vector2(1, 1)) << "content uses the screen";
    EXPECT_EQ(Logged("renderSize.sizeDelta.y"), c.band > 0);

    root->ShowMaskAfterMainShow();
    EXPECT_TRUE(root->NoSafeRect()->gameObject()->activeSelf());
    if (c.band == 0) {
      EXPECT_FALSE(root->sprite_top);
      EXPECT_FALSE(Logged("PhoneAdaptive")) << "no bands: no notch adaptation";
      continue;
    }
    ASSERT_TRUE(root->sprite_top && root->sprite_bottom);
    // The bottom band stays at 53 although the screen has a notch of 90 pixels at the top.
    EXPECT_EQ(RectOf(root->sprite_bottom)->sizeDelta(), host::Vector2(640, 53));
    EXPECT_EQ(root->sprite_bottom->color(), host::Color::black());
    EXPECT_EQ(root->sprite_bottom->name(), "black_bottom");
    EXPECT_NEAR(RectOf(root->SafeRect())->sizeDelta().y, 640 * 2.001f, 0.01f);
    EXPECT_EQ(root->SafeRect()->anchorMin(), host::Vector2(0.5f, 0.5f));
    EXPECT_TRUE(Logged("newTopSizeRecord = newTopSize; (640.00, 53.00)"));

    // Undoes what ShowMaskAfterMainShow did: the bands are hidden again and the content's size
    // offset returns to zero.
    root->EnterLoginViewAdaptive();
    EXPECT_FALSE(root->NoSafeRect()->gameObject()->activeSelf());
    EXPECT_EQ(root->SafeRect()->sizeDelta(), host::Vector2(0, 0));
  }
}

TEST_F(UGUIRootTest, CameraAndCanvasAreSetUp) {
  auto root = Root();
  auto camera = root->UCamera();
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->gameObject()->name(), "UICamera");
  EXPECT_EQ(camera->transform()->parent(), root->transform());
  auto cam = camera->CurrentCamera();
  EXPECT_TRUE(cam->orthographic());
  EXPECT_EQ(cam->clearFlags(), host::CameraClearFlags::Depth);
  // The mask has the single bit of the UI layer, so the camera draws nothing from other layers.
  EXPECT_EQ(cam->cullingMask(), 1 << host::LayerMask::NameToLayer("UI"));
  EXPECT_EQ(cam->nearClipPlane(), -100);
  EXPECT_EQ(camera->gameObject()->tag(), "UICamera");
  EXPECT_EQ(root->Canvas()->renderMode(), host::RenderMode::ScreenSpaceCamera);
  EXPECT_EQ(root->Canvas()->worldCamera(), cam);
  EXPECT_EQ(root->Canvas()->sortingLayerName(), "UI");
  EXPECT_EQ(root->CanvasScaler()->referenceResolution(), host::Vector2(640, 1138));
  EXPECT_EQ(UGUIRoot::Instance(), root);

  // Fetched before the root goes, so that its destroyed flag can still be read afterwards.
  auto camera_object = camera->gameObject();
  host::Object::DestroyImmediate(root->gameObject());
  EXPECT_TRUE(camera_object->destroyed());
}

TEST_F(UGUIRootTest, InstanceStaysNullOnceARootWasDestroyed) {
  EXPECT_FALSE(UGUIRoot::Instance());
  auto first = Root();
  host::Object::DestroyImmediate(first->gameObject());
  // A later root does not take the place of the destroyed one, so code using Instance() must
  // expect null even while a root exists.
  auto second = Root();
  EXPECT_FALSE(UGUIRoot::Instance());
  // Reading has a side effect: every read hands out the next number.
  EXPECT_EQ(UGUIRoot::SortingLayer(), 1);
  EXPECT_EQ(UGUIRoot::SortingLayer(), 2);
  EXPECT_EQ(UGUIRoot::SortingLayer(), 3);
}

TEST_F(UGUIRootTest, FirstNotchAdaptationFixesTheTopBand) {
  Phone(1080, 2340, 80);
  auto root = Root();
  // Before the first frame: the call builds the safe area first.
  root->PhoneAdaptive1();
  ASSERT_TRUE(root->sprite_top);
  // Half the notch in canvas units: 1138 / 2340 * 80 * 0.5 = 19.45, the value in the logged bad
  // rect. The first top band is therefore 53 + 19.45 = 72.45.
  const float notch = 1138.0f / 2340 * 80 * 0.5f;
  const float first = 53 + notch;
  EXPECT_NEAR(RectOf(root->sprite_top)->sizeDelta().y, first, 0.01f);
  EXPECT_TRUE(
      Logged("Result Bad Rect: (0.00, 19.45), Safe Rect: (1080.00, 2260.00), "
             "Screen Resolution Rect: (1080, 2340)"));
  root->PhoneAdaptive1();
  EXPECT_NEAR(RectOf(root->sprite_top)->sizeDelta().y, first, 0.01f) << "once per adaptation";
  // Resetting lets the adaptation run again, but it takes the recorded size; adding the notch once
  // more would give about 91.9.
  root->ResetAdaptive();
  root->PhoneAdaptive1();
  EXPECT_NEAR(RectOf(root->sprite_top)->sizeDelta().y, first, 0.01f) << "the record wins";
  EXPECT_TRUE(Logged("newTopSize = newTopSizeRecord;"));
  EXPECT_EQ(RectOf(root->sprite_top)->anchorMax(), host::Vector2(0, 1)) << "against the top left";
  // The first frame must not build the safe area a second time, which the child count of 3 would
  // reveal.
  Frame();
  EXPECT_EQ(root->NoSafeRect()->parent(), root->transform()) << "built once";
  EXPECT_EQ(root->transform()->childCount(), 3);
}

TEST_F(UGUIRootTest, WritingTheDesignSizeAsksForThatScreenOnly) {
  auto root = Root();
  // The width comes first in this vector, whatever the name suggests: 720 ends up as
  // Screen::width(). The canvas reference below stays at 640 x 1138.
  UGUIRoot::SetScreenHeightWidth({720, 1280});
  EXPECT_EQ(host::Screen::width(), 720);
  EXPECT_EQ(host::Screen::height(), 1280);
  EXPECT_FALSE(host::Screen::fullScreen());
  EXPECT_EQ(root->ScreenWidth(), 720);
  EXPECT_EQ(root->ScreenResolutionWH(), host::Vector2(720, 1280));
  EXPECT_EQ(root->CanvasScaler()->referenceResolution(), host::Vector2(640, 1138));
  // This changes the screen but not the stored size, which still reads 720 x 1280.
  root->SetScreenResolution({1080, 1920});
  EXPECT_EQ(UGUIRoot::ScreenHeightWidth(), host::Vector2(720, 1280));
  EXPECT_EQ(host::Screen::width(), 1080);
}

}  // namespace
}  // namespace orv
