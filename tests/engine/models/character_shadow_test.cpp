// The projector shadow: the child camera and projector it builds, the lazy shadow texture sized
// by the projector's aspect, following the main camera while a target is set, and its ends.
#include "engine/models/character_shadow.h"

#include <gtest/gtest.h>

#include "engine/foundation/common_proxy.h"
#include "host/render/shader.h"
#include "host/scene/transform.h"
#include "host/screen/screen.h"
#include "tests/engine/models/model_env.h"

namespace orv {
namespace {

using host::RenderTexture;
using host::RenderTextureFormat;
using host::Vector3;
using S = CharacterShadow;

// Each test starts without a shadow. Texture loads go to a stub that notes the name and hands back
// one texture, so a test can check both what was asked for and where it ended up.
class CharacterShadowTest : public test::ModelEnv {
 protected:
  void SetUp() override {
    ModelEnv::SetUp();
    // CreateProjectShadow returns the shadow that already exists, so a pointer left by an earlier
    // test would bring that test's state into this one.
    S::ProjectorShadowObject = nullptr;
    fadeout_ = host::Texture2D::Create(64, 64);
    CommonProxy::LoadTextureFun = [this](const std::string& name) {
      loads_.push_back(name);
      return fadeout_;
    };
  }
  void TearDown() override {
    // Dropped before the base tears down the environment in which the shadow's objects were made.
    S::ProjectorShadowObject = nullptr;
    ModelEnv::TearDown();
  }
  // An orthographic main camera at (1, 2, 3) over a w x h screen.
  std::shared_ptr<host::Camera> MainCamera(int w = 1280, int h = 720) {
    // The projector's aspect is the screen's width over its height, so the resolution has to be
    // set before the frame that starts the shadow.
    host::Screen::SetResolution(w, h, true);
    auto go = host::SceneObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform()->SetPosition({1, 2, 3});
    auto cam = go->AddComponent<host::Camera>();
    // Three different values: finding 7, 0.5 or 80 on the child camera or the projector tells
    // which field it was copied from.
    cam->SetOrthographicSize(7);
    cam->SetNearClipPlane(0.5f);
    cam->SetFarClipPlane(80);
    return cam;
  }
  // SetTarget needs a model with an object installed. Its place does not matter to the tests, as
  // the shadow moves to the main camera and not to the model.
  ModelDataManager::ModelPtr Model() {
    auto model = manager_->CreateModelData(3, EntityType::MainRole, {},
                                           std::make_shared<VisualPropertyInfo>());
    model->InstallObject(host::SceneObject::Create("hero"));
    return model;
  }
  // The shadow after its start frame.
  std::shared_ptr<S> Started() {
    // No setter runs between creation and the frame, so the shadow starts with its default
    // arguments.
    auto shadow = S::CreateProjectShadow();
    Frame();
    return shadow;
  }

  std::shared_ptr<host::Texture2D> fadeout_;
  // Names in the order of the calls, so repeated loads show as repeated entries.
  std::vector<std::string> loads_;
};

TEST_F(CharacterShadowTest, StartBuildsTheDownwardCameraAndProjector) {
  MainCamera();
  // Both shaders exist before the shadow does, because it finds them by name: raw becomes the
  // child camera's replacement shader and multiply the shader of the projector's material.
  auto raw = host::Shader::Create("K7/ModelEffect/RawModel");
  auto multiply = host::Shader::Create("K7/ModelEffect/ProjectorMultiply");
  auto shadow = S::CreateProjectShadow();
  EXPECT_EQ(S::CreateProjectShadow(), shadow);
  EXPECT_EQ(shadow->gameObject()->name(), "ProjectShadowObj");
  EXPECT_TRUE(shadow->gameObject()->keptAcrossScenes());
  // Until a mask is set both read -1, which has every bit set and so covers every layer.
  EXPECT_EQ(shadow->GetShadowCullingMask(), -1);
  EXPECT_EQ(shadow->GetProjectIgnoreLayer(), -1);
  // Set before the start frame and read back from the camera and the projector after it, so start
  // has to apply the values held so far instead of the defaults.
  shadow->SetShadowCullingMask(1 << 8);
  shadow->SetProjectIgnoreLayer(1 << 4);
  shadow->SetArg(3, 9, 0.25f, 512, 0.02f, -0.03f);
  // The material is already there before the start frame, so SetArg can write the offsets to it
  // directly.
  EXPECT_FLOAT_EQ(shadow->m_ProjectorMaterial->GetFloat("_OffsetX"), 0.02f);
  EXPECT_FLOAT_EQ(shadow->m_ProjectorMaterial->GetFloat("_OffsetY"), -0.03f);
  Frame();

  auto child = shadow->m_childTransform;
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->gameObject()->name(), "ChildCamProjector");
  EXPECT_EQ(child->parent(), shadow->transform());
  EXPECT_EQ(child->localPosition(), Vector3(0, 0, 0));
  // A turn of 90 degrees about x points the forward axis straight down.
  EXPECT_EQ(child->eulerAngles(), Vector3(90, 0, 0));

  auto cam = shadow->m_child;
  EXPECT_EQ(cam->clearFlags(), host::CameraClearFlags::SolidColor);
  EXPECT_EQ(cam->backgroundColor(), host::Color(0, 0, 0, 0));
  EXPECT_EQ(cam->cullingMask(), 1 << 8);
  EXPECT_TRUE(cam->orthographic());
  EXPECT_FALSE(cam->useOcclusionCulling());
  EXPECT_EQ(cam->replacementShader(), raw);
  EXPECT_EQ(cam->replacementTag(), "");

  auto projector = shadow->m_projectCom;
  EXPECT_TRUE(projector->orthographic());
  EXPECT_FLOAT_EQ(projector->aspectRatio(), 1280.0f / 720.0f);
  EXPECT_EQ(projector->ignoreLayers(), 1 << 4);
  EXPECT_EQ(shadow->GetProjectIgnoreLayer(), 1 << 4);
  // Camera and projector must share size and clip planes with the main camera. If they differed,
  // the shadow would be projected at another scale or depth than it was drawn at.
  for (float v : {cam->orthographicSize(), projector->orthographicSize()}) EXPECT_FLOAT_EQ(v, 7);
  for (float v : {cam->nearClipPlane(), projector->nearClipPlane()}) EXPECT_FLOAT_EQ(v, 0.5f);
  for (float v : {cam->farClipPlane(), projector->farClipPlane()}) EXPECT_FLOAT_EQ(v, 80);

  const auto& material = projector->material();
  ASSERT_EQ(material, shadow->m_ProjectorMaterial);
  EXPECT_EQ(material->shader(), multiply);
  // The 0.25 given to SetArg fills the three colour channels, while alpha stays 1.
  EXPECT_EQ(material->GetColor("_Color"), host::Color(0.25f, 0.25f, 0.25f, 1));
  EXPECT_EQ(material->GetTexture("_FalloffTex"), fadeout_);
  // Clamping is set on the loaded texture itself. With a repeating wrap the falloff would tile
  // outside the projector's 0 to 1 range.
  EXPECT_EQ(fadeout_->wrapMode(), host::TextureWrapMode::Clamp);
  EXPECT_EQ(loads_, std::vector<std::string>{"textures/fadeout.png"});
}

// Start still builds the child when there is no main camera; it logs once and leaves out what it
// would have copied.
TEST_F(CharacterShadowTest, WithoutMainCameraTheClipPlanesStayUnset) {
  auto shadow = Started();
  EXPECT_EQ(Logged("Set Shadow camera clip plane failed! main camera is null !!"), 1);
  ASSERT_NE(shadow->m_child, nullptr);
  // The downward turn is left out too, so the child keeps the identity rotation.
  EXPECT_EQ(shadow->m_childTransform->eulerAngles(), Vector3(0, 0, 0));
  EXPECT_FLOAT_EQ(shadow->m_child->farClipPlane(), host::Camera().farClipPlane());
}

// The width is the size given to SetArg, and the height is that size divided by the aspect and cut
// to a whole number: 512 / (1280 / 720) = 288. RGB565 is used where it is supported, otherwise
// ARGB32.
TEST_F(CharacterShadowTest, TheShadowTextureIsSizedByTheProjectorAspect) {
  struct Case {
    int screen_w, screen_h, size;
    bool rgb565;
    int want_w, want_h;
    RenderTextureFormat want_format;
  } cases[] = {
      {1024, 512, 512, true, 512, 256, RenderTextureFormat::RGB565},
      {512, 512, 256, true, 256, 256, RenderTextureFormat::RGB565},
      {1280, 720, 512, false, 512, 288, RenderTextureFormat::ARGB32},
      {900, 700, 512, true, 512, 398, RenderTextureFormat::RGB565},  // 398.2 truncated
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen_w << "x" << c.screen_h << " size " << c.size);
    // Support is a static switch that outlives the round, so each case sets it, and does so before
    // the frame that creates the texture.
    RenderTexture::SetFormatSupported(RenderTextureFormat::RGB565, c.rgb565);
    auto main = MainCamera(c.screen_w, c.screen_h);
    auto shadow = S::CreateProjectShadow();
    shadow->SetArg(0, 0, 0.5f, c.size, 0, 0);
    // One frame covers both the start and the lazy creation of the texture.
    Frame();
    const auto& map = shadow->m_shadowmap;
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->width(), c.want_w);
    EXPECT_EQ(map->height(), c.want_h);
    EXPECT_EQ(map->renderFormat(), c.want_format);
    EXPECT_EQ(map->depth(), 0);
    EXPECT_EQ(map->antiAliasing(), 2);
    EXPECT_EQ(map->filterMode(), host::FilterMode::Bilinear);
    EXPECT_EQ(map->wrapMode(), host::TextureWrapMode::Clamp);
    EXPECT_TRUE(map->isPowerOfTwo());
    EXPECT_EQ(shadow->m_child->targetTexture(), map);
    EXPECT_EQ(shadow->m_ProjectorMaterial->GetTexture("_ShadowTex"), map);
    EXPECT_EQ(RenderTexture::temporaryInUse(), 1);
    // The next round needs a shadow built for its own screen, and CreateProjectShadow would return
    // this one if it were still there. Its end must also give the temporary texture back, which
    // the count of 0 checks.
    host::Object::DestroyImmediate(shadow->gameObject());
    host::Object::DestroyImmediate(main->gameObject());
    EXPECT_EQ(RenderTexture::temporaryInUse(), 0);
  }
}

TEST_F(CharacterShadowTest, FollowsTheMainCameraOnlyUntilDisabled) {
  auto main = MainCamera();
  auto shadow = Started();
  Frame();
  EXPECT_EQ(shadow->m_childTransform->position(), Vector3(0, 0, 0));  // no target yet

  shadow->SetTarget(Model(), {1, 1, 1}, 30);
  // Changed after start, when 7 was copied, so a 9 on the child proves that the size is copied
  // again while following.
  main->SetOrthographicSize(9);
  Frame();
  EXPECT_EQ(shadow->m_childTransform->position(), Vector3(1, 2, 3));
  EXPECT_FLOAT_EQ(shadow->m_child->orthographicSize(), 9);
  EXPECT_FLOAT_EQ(shadow->m_projectCom->orthographicSize(), 9);
  // Offset and forward are only stored here: the child sits at the camera's (1, 2, 3), not at (2,
  // 3, 4).
  EXPECT_EQ(shadow->m_targetOffset, Vector3(1, 1, 1));
  EXPECT_FLOAT_EQ(shadow->m_targetForward, 30);

  // No frame runs before the checks: switching off releases the texture, unhooks it from the
  // camera and forgets the target at once.
  shadow->SetActive(false);
  EXPECT_FALSE(shadow->m_childTransform->gameObject()->activeSelf());
  EXPECT_EQ(shadow->m_shadowmap, nullptr);
  EXPECT_EQ(shadow->m_child->targetTexture(), nullptr);
  EXPECT_EQ(RenderTexture::temporaryInUse(), 0);
  EXPECT_EQ(shadow->m_targetModel, nullptr);

  // Enabled again: a new texture, but nothing to follow until SetTarget.
  shadow->SetActive(true);
  EXPECT_TRUE(shadow->m_childTransform->gameObject()->activeSelf());
  // Moved away so that following would show; the child has to stay at the last place it followed
  // to.
  main->transform()->SetPosition({-4, 5, -6});
  Frame();
  EXPECT_NE(shadow->m_shadowmap, nullptr);
  EXPECT_EQ(RenderTexture::temporaryInUse(), 1);
  EXPECT_EQ(shadow->m_childTransform->position(), Vector3(1, 2, 3));
}

// The second argument is the new layer and the third the one to replace. The walk reaches c
// through b, and a keeps 2 because it is not on layer 5.
TEST_F(CharacterShadowTest, SetLayerRecursiveChangesOnlyTheMatchingLayer) {
  auto root = host::SceneObject::Create("root");
  auto a = host::SceneObject::Create("a");
  auto b = host::SceneObject::Create("b");
  auto c = host::SceneObject::Create("c");
  a->transform()->SetParent(root->transform());
  b->transform()->SetParent(root->transform());
  c->transform()->SetParent(b->transform());
  root->SetLayer(5);
  a->SetLayer(2);
  b->SetLayer(5);
  c->SetLayer(5);
  S::SetLayerRecursive(root->transform(), 9, 5);
  EXPECT_EQ(root->layer(), 9);
  EXPECT_EQ(a->layer(), 2);
  EXPECT_EQ(b->layer(), 9);
  EXPECT_EQ(c->layer(), 9);
}

}  // namespace
}  // namespace orv
