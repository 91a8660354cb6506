/*
 * Checks how a canvas gets its size and scale from the screen, a scaler or a camera, and how
 * points convert between screen, world and a rect's local units. Tests set the screen resolution,
 * build a canvas and read its rect; where the screen or camera changes later, they run
 * Host::Frame, because the canvas follows at the next update. Host and screen are separate shared
 * state, so the fixture resets both around each test. The rest covers sorting layers, nested
 * canvases and the components a canvas or scaler pulls in.
 */
#include "host/ui/canvas.h"

#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/render/camera.h"
#include "host/render/sorting_layer.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "host/ui/canvas_scaler.h"
#include "host/ui/rect_transform.h"
#include "host/ui/rect_transform_utility.h"

namespace orv::host {
namespace {

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    Screen::Reset();
  }
  void TearDown() override {
    Host::Reset();
    Screen::Reset();
  }

  // A root canvas scaled with the screen against the design resolution 640 x 1138.
  std::shared_ptr<CanvasScaler> DesignScaler(float match) {
    // Adding the scaler also adds the canvas it requires, so callers can fetch the canvas from the
    // returned component.
    auto scaler = SceneObject::Create("UI Root")->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({640, 1138});
    scaler->SetMatchWidthOrHeight(match);
    return scaler;
  }
  static std::shared_ptr<RectTransform> RectOf(const Component& c) {
    return std::dynamic_pointer_cast<RectTransform>(c.transform());
  }
};

TEST_F(CanvasTest, ScalerGivesTheRootCanvasItsDesignSize) {
  struct Case {
    int w, h;
    CanvasScaler::ScreenMatchMode mode;
    float match;
    float scale, width, height;
  };
  using M = CanvasScaler::ScreenMatchMode;
  // The width ratio is 1080 / 640 = 1.6875. Match 0 uses it, match 1 uses the height ratio, and
  // 0.5 falls between the two. On the 2340 high screen the height ratio is 2.056: Expand takes the
  // smaller ratio, so the canvas grows to 1386.67 high, and Shrink takes the larger, so its width
  // falls to 525.2. In every case the rect is the screen size divided by the scale.
  const Case cases[] = {
      {1080, 1920, M::MatchWidthOrHeight, 1, 1920.0f / 1138, 640.1f, 1138},
      {1080, 2340, M::MatchWidthOrHeight, 0, 1.6875f, 640, 1386.67f},
      {1080, 1920, M::MatchWidthOrHeight, 0.5f, 1.6873f, 640.08f, 1137.9f},
      {1080, 2340, M::Expand, 0, 1.6875f, 640, 1386.67f},
      {1080, 2340, M::Shrink, 0, 2340.0f / 1138, 525.2f, 1138},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " mode " << int(c.mode));
    Host::Reset();
    ASSERT_TRUE(Screen::SetResolution(c.w, c.h, true));
    auto scaler = DesignScaler(c.match);
    scaler->SetScreenMatchMode(c.mode);
    auto canvas = scaler->GetComponent<Canvas>();
    // No frame has run, so the scale must already be right once the setters have returned.
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-3f);
    const Rect r = RectOf(*canvas)->rect();
    EXPECT_NEAR(r.width, c.width, 0.1f);
    EXPECT_NEAR(r.height, c.height, 0.1f);
  }
}

TEST_F(CanvasTest, ScalerFollowsTheScreenAtTheNextCanvasUpdateAndLetsGoWhenDisabled) {
  Screen::SetResolution(1080, 1920, true);
  auto scaler = DesignScaler(0);
  auto canvas = scaler->GetComponent<Canvas>();
  EXPECT_NEAR(RectOf(*canvas)->rect().width, 640, 1e-3f);
  Screen::SetResolution(1280, 720, true);
  // A new resolution takes effect only with this frame: 1280 / 640 = 2, and 720 / 2 = 360.
  Host::Frame(0.02);
  EXPECT_NEAR(canvas->scaleFactor(), 2.0f, 1e-4f);
  EXPECT_NEAR(RectOf(*canvas)->rect().height, 360, 1e-3f);

  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
  scaler->SetScaleFactor(4);  // applied at once
  EXPECT_EQ(canvas->scaleFactor(), 4);
  EXPECT_EQ(RectOf(*canvas)->rect().size(), Vector2(320, 180));
  // Disabling the scaler puts the scale back to 1, so the rect equals the screen in pixels again.
  scaler->SetEnabled(false);
  EXPECT_EQ(canvas->scaleFactor(), 1);
  EXPECT_EQ(RectOf(*canvas)->rect().size(), Vector2(1280, 720));
}

TEST_F(CanvasTest, OverlayMapsUnitsToPixelsAroundTheScreenCentre) {
  Screen::SetResolution(1000, 2000, true);
  auto canvas = SceneObject::Create("overlay")->AddComponent<Canvas>();
  canvas->SetScaleFactor(2);
  auto root = RectOf(*canvas);
  EXPECT_EQ(root->rect().size(), Vector2(500, 1000));
  auto button = SceneObject::Create("button");
  button->transform()->SetParent(root, false);
  // The rect transform is added after parenting and still has to sit below the root, or the
  // anchors would have no parent rect to refer to.
  auto rt = button->AddComponent<RectTransform>();
  rt->SetAnchors({1, 0}, {1, 0});  // 50 units in from the bottom-right corner
  rt->SetAnchoredPosition({-50, 50});
  // The anchor is at (500, 0) in canvas units; the offset makes it (450, 50), and scale 2 turns
  // that into pixel (900, 100).
  const Vector3 world = rt->position();
  EXPECT_NEAR(world.x, 1000 - 100, 1e-3f);
  EXPECT_NEAR(world.y, 100, 1e-3f);
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*rt, {900, 100}, nullptr));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*rt, {700, 100}, nullptr));
  Vector2 local;
  // The point is 50 and 10 pixels from the widget's centre; divided by the scale of 2, that is
  // (25, 5). A null camera means that screen pixels are taken directly as overlay positions.
  ASSERT_TRUE(
      RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, {950, 110}, nullptr, &local));
  EXPECT_NEAR(local.x, 25, 1e-3f);
  EXPECT_NEAR(local.y, 5, 1e-3f);
}

TEST_F(CanvasTest, CameraCanvasFillsTheViewAndScreenPointsRoundTrip) {
  Screen::SetResolution(1080, 1920, true);
  for (const bool ortho : {true, false}) {
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    // The host reset gives each projection a fresh scene but leaves the resolution set above,
    // which both passes rely on.
    Host::Reset();
    auto cam_obj = SceneObject::Create("UICamera");
    // An offset and rotated camera makes sure that the canvas follows the camera's own axes and
    // not the world's.
    cam_obj->transform()->SetPosition({3, -2, -50});
    cam_obj->transform()->SetEulerAngles({10, 20, 5});
    auto camera = cam_obj->AddComponent<Camera>();
    camera->SetOrthographic(ortho);
    camera->SetOrthographicSize(7);
    auto scaler = DesignScaler(1);
    auto canvas = scaler->GetComponent<Canvas>();
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    canvas->SetPlaneDistance(30);
    auto root = RectOf(*canvas);

    // The canvas corners are the screen corners.
    const auto corners = root->GetWorldCorners();
    const Vector2 bl = RectTransformUtility::WorldToScreenPoint(camera.get(), corners[0]);
    const Vector2 tr = RectTransformUtility::WorldToScreenPoint(camera.get(), corners[2]);
    EXPECT_NEAR(bl.x, 0, 0.05f);
    EXPECT_NEAR(bl.y, 0, 0.05f);
    EXPECT_NEAR(tr.x, 1080, 0.05f);
    EXPECT_NEAR(tr.y, 1920, 0.05f);

    auto child = SceneObject::Create("widget");
    child->transform()->SetParent(root, false);
    auto rt = child->AddComponent<RectTransform>();
    rt->SetAnchoredPosition({100, -200});
    rt->SetLocalEulerAngles({0, 0, 30});
    for (const Vector2 screen : {Vector2(540, 960), Vector2(10, 1900), Vector2(777, 123)}) {
      Vector2 local;
      ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, screen,
                                                                           camera.get(), &local));
      // The local point lies in the widget's plane, hence z = 0. Taking it to the world and
      // projecting it again must return the starting pixel, even with the widget turned by 30
      // degrees.
      const Vector3 world = rt->TransformPoint({local.x, local.y, 0});
      const Vector2 back = RectTransformUtility::WorldToScreenPoint(camera.get(), world);
      EXPECT_NEAR(back.x, screen.x, 0.05f);
      EXPECT_NEAR(back.y, screen.y, 0.05f);
    }
    // The camera moves: the canvas follows at the next canvas update.
    cam_obj->transform()->SetPosition({100, 0, 0});
    Host::Frame(0.02);
    // The canvas centre must lie on the camera's forward axis at the plane distance of 30,
    // measured from the new position.
    EXPECT_NEAR(
        (root->position() - (camera->transform()->position() + camera->transform()->forward() * 30))
            .magnitude(),
        0, 1e-3f);
  }
}

TEST_F(CanvasTest, ScreenPointsThatMissThePlaneAreRefused) {
  auto canvas = SceneObject::Create("world")->AddComponent<Canvas>();
  // In world space the test can place and turn the rect itself, which it needs in order to make
  // the rays miss.
  canvas->SetRenderMode(RenderMode::WorldSpace);
  auto rt = RectOf(*canvas);
  rt->SetEulerAngles({0, 90, 0});  // edge-on to the overlay's rays
  Vector3 world(7, 7, 7);
  EXPECT_FALSE(
      RectTransformUtility::ScreenPointToWorldPointInRectangle(*rt, {1, 1}, nullptr, &world));
  // On refusal the output argument keeps its old value, so callers must check the result before
  // using it.
  EXPECT_EQ(world, Vector3(7, 7, 7));
  rt->SetEulerAngles({0, 0, 0});
  rt->SetPosition({0, 0, -500});  // behind the ray's origin
  EXPECT_FALSE(
      RectTransformUtility::ScreenPointToWorldPointInRectangle(*rt, {1, 1}, nullptr, &world));
}

TEST_F(CanvasTest, SortingLayersAndCanvasSettings) {
  EXPECT_EQ(SortingLayer::NameToID("Default"), 0);
  EXPECT_EQ(SortingLayer::NameToID("UI"), 1);
  EXPECT_EQ(SortingLayer::GetLayerValueFromName("UI"), 1);
  EXPECT_EQ(SortingLayer::NameToID("Missing"), -1);

  auto root = SceneObject::Create("root")->AddComponent<Canvas>();
  auto nested_obj = SceneObject::Create("nested");
  nested_obj->transform()->SetParent(root->transform(), false);
  auto nested = nested_obj->AddComponent<Canvas>();
  EXPECT_TRUE(root->isRootCanvas());
  EXPECT_FALSE(nested->isRootCanvas());
  EXPECT_EQ(nested->rootCanvas(), root);

  nested->SetSortingLayerName("UI");
  EXPECT_EQ(nested->sortingLayerID(), 1);
  nested->SetSortingLayerName("Missing");  // refused, logged
  EXPECT_EQ(nested->sortingLayerName(), "UI");
  nested->SetSortingLayerID(0);
  EXPECT_EQ(nested->sortingLayerName(), "Default");
  nested->SetOverrideSorting(true);
  nested->SetSortingOrder(9999);
  nested->SetAdditionalShaderChannels(AdditionalCanvasShaderChannels::TexCoord1 |
                                      AdditionalCanvasShaderChannels::Normal);
  // The two flags are combined as bits: 1 + 8 = 9.
  EXPECT_EQ(nested->additionalShaderChannels(), 9);
  // A nested canvas keeps its own rect.
  auto nested_rect = RectOf(*nested);
  // Full stretch anchors with no size delta make the nested rect equal its parent's; the size
  // comes from these settings, not from the screen.
  nested_rect->SetAnchors({0, 0}, {1, 1});
  nested_rect->SetSizeDelta({0, 0});
  EXPECT_EQ(nested_rect->rect().size(), RectOf(*root)->rect().size());
}

TEST_F(CanvasTest, RequiredCompanionsComeFirstAndSecondCanvasIsRefused) {
  auto o = SceneObject::Create("ui");
  o->transform()->SetLocalPosition({1, 2, 3});
  auto scaler = o->AddComponent<CanvasScaler>();
  ASSERT_TRUE(scaler);
  // The scaler needs a canvas, the canvas a rect transform: added in that order before it.
  ASSERT_EQ(o->components().size(), 3u);
  EXPECT_TRUE(std::dynamic_pointer_cast<RectTransform>(o->components()[0]));
  EXPECT_TRUE(std::dynamic_pointer_cast<Canvas>(o->components()[1]));
  EXPECT_EQ(o->components()[2], scaler);
  // A refused component comes back as null and leaves the component list unchanged, which the
  // count of 3 below confirms.
  EXPECT_FALSE(o->AddComponent<Canvas>());
  EXPECT_FALSE(o->AddComponent<CanvasScaler>());
  EXPECT_FALSE(o->AddComponent<RectTransform>());
  EXPECT_EQ(o->components().size(), 3u);
  // An existing companion is used as it is.
  auto cam_obj = SceneObject::Create("cam");
  auto canvas = cam_obj->AddComponent<Canvas>();
  // The scaler must pick up the canvas already on the object instead of adding a second one.
  EXPECT_EQ(cam_obj->AddComponent<CanvasScaler>()->GetComponent<Canvas>(), canvas);
  EXPECT_TRUE(cam_obj->AddComponent<Camera>());
  EXPECT_FALSE(cam_obj->AddComponent<Camera>());
}

}  // namespace
}  // namespace orv::host
