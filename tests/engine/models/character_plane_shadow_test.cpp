// The planar shadows: the stencil check, the camera copied from the main camera, the global
// values it feeds, and the one render into a screen effect's texture.
#include "engine/models/character_plane_shadow.h"

#include <gtest/gtest.h>

#include "engine/foundation/common_const.h"
#include "engine/platform/hard_ware_quality.h"
#include "host/render/draw_log.h"
#include "host/render/shader.h"
#include "host/scene/transform.h"
#include "tests/engine/models/model_env.h"

namespace orv {
namespace {

using host::Color;
using host::Vector3;
using host::Vector4;
using S = CharacterPlaneShadow;

// Opens, closes, follows and destroys the planar shadow camera and reads the outcome from the
// host's cameras, global shader values and draw log. The component is created first and opened
// with a colour, a light direction, a layer mask and a model; opening copies the main camera, and
// a later frame moves the copy and feeds the receiver matrix. Its object, camera and switches live
// in statics, so the fixture resets them around each test, together with the hardware quality
// values.
class CharacterPlaneShadowTest : public test::ModelEnv {
 protected:
  void SetUp() override {
    ModelEnv::SetUp();
    HardWareQuality::Reset();
    ResetStatics();
  }
  void TearDown() override {
    // The statics refer to objects of the test's scene, so they are cleared before the environment
    // is torn down.
    ResetStatics();
    HardWareQuality::Reset();
    ModelEnv::TearDown();
  }
  static void ResetStatics() {
    S::planeShadowObject = nullptr;
    S::PlaneShadowCam = nullptr;
    // The default is true; the post effect test switches it off, and without this line the tests
    // after it would start with it off.
    S::OpenHandlePostEffect = true;
    S::EnabledShadow = false;
  }
  // The main camera under a rig object, at (1, 2, 3).
  std::shared_ptr<host::Camera> MainCamera() {
    // The rig is kept in a member so that a test can compare it with the shadow camera's parent.
    rig_ = host::SceneObject::Create("rig");
    auto go = host::SceneObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform()->SetParent(rig_->transform());
    go->transform()->SetPosition({1, 2, 3});
    auto cam = go->AddComponent<host::Camera>();
    // Field of view and far plane get values of their own, to be found again on the copied camera.
    cam->SetFieldOfView(45);
    cam->SetFarClipPlane(300);
    return cam;
  }
  ModelDataManager::ModelPtr Model() {
    auto model = manager_->CreateModelData(7, EntityType::Monster, {},
                                           std::make_shared<VisualPropertyInfo>());
    // The object is installed by hand, so the model has its real object without any resource being
    // loaded.
    model->InstallObject(host::SceneObject::Create("hero"));
    return model;
  }

  std::shared_ptr<host::SceneObject> rig_;
};

TEST_F(CharacterPlaneShadowTest, WithoutStencilBufferNothingOpens) {
  MainCamera();
  auto shadow = S::CreatePlaneShadow();
  // Set after the component is made, so it is the opening that has to read the value. A main
  // camera exists, which leaves the stencil check as the reason for the refusal.
  HardWareQuality::supportStencilBuffer = 0;
  EXPECT_FALSE(shadow->OpenPlaneShadow(true, Color(0, 0, 0, 0.5f), {0, -1, 0, 0}, 1 << 9, Model()));
  EXPECT_FALSE(S::GetOpenPlaneShadow());
  EXPECT_EQ(S::PlaneShadowCam, nullptr);
  EXPECT_EQ(S::GetPlaneShadowCamera(), nullptr);
}

TEST_F(CharacterPlaneShadowTest, OpeningCopiesTheMainCameraAndSetsTheGlobals) {
  auto main = MainCamera();
  // Opening finds the shader by this name; the test without it gets a warning instead.
  auto shader = host::Shader::Create("K7/ModelEffect/ScenePlaneShadow");
  auto shadow = S::CreatePlaneShadow();
  EXPECT_EQ(S::CreatePlaneShadow(), shadow);
  EXPECT_EQ(shadow->gameObject()->name(), "planeShadowCamera");
  EXPECT_TRUE(shadow->gameObject()->keptAcrossScenes());

  ASSERT_TRUE(
      shadow->OpenPlaneShadow(true, Color(0.1f, 0.2f, 0.3f, 0.5f), {0, -3, 4, 0}, 1 << 9, Model()));
  EXPECT_TRUE(S::GetOpenPlaneShadow());
  auto cam = S::GetPlaneShadowCamera();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->gameObject(), shadow->gameObject());
  // The shadow camera becomes a sibling of the main camera under the rig, not its child.
  EXPECT_EQ(shadow->transform()->parent(), rig_->transform());
  EXPECT_EQ(cam->transform()->position(), Vector3(1, 2, 3));
  EXPECT_FLOAT_EQ(cam->fieldOfView(), 45);
  EXPECT_FLOAT_EQ(cam->farClipPlane(), 300);
  EXPECT_FLOAT_EQ(cam->depth(), static_cast<float>(CommonConst::PlaneShadowCameraDepth));
  // Clearing nothing keeps the picture already drawn, so the shadows are added on top of it.
  EXPECT_EQ(cam->clearFlags(), host::CameraClearFlags::Nothing);
  EXPECT_EQ(cam->cullingMask(), 1 << 9);
  EXPECT_EQ(cam->replacementShader(), shader);
  EXPECT_EQ(cam->replacementTag(), "");
  EXPECT_EQ(host::Shader::GetGlobalColor("_ShadowColor"), Color(0.1f, 0.2f, 0.3f, 0.5f));
  // The direction arrives normalised: (0, -3, 4) has length 5, which gives (0, -0.6, 0.8).
  EXPECT_EQ(host::Shader::GetGlobalVector("_LightDirection"), Vector4(0, -0.6f, 0.8f, 0));

  // Opening again only changes what the camera renders.
  ASSERT_TRUE(shadow->OpenPlaneShadow(true, Color(), {0, -1, 0, 0}, 1 << 3, Model()));
  EXPECT_EQ(S::PlaneShadowCam, cam);
  EXPECT_EQ(cam->cullingMask(), 1 << 3);

  // Closing deactivates the object: no camera for the screen effects.
  ASSERT_TRUE(shadow->OpenPlaneShadow(false, Color(), {}, 0, nullptr));
  EXPECT_FALSE(S::GetOpenPlaneShadow());
  EXPECT_EQ(S::GetPlaneShadowCamera(), nullptr);
}

TEST_F(CharacterPlaneShadowTest, MissingMainCameraOrShaderIsWarned) {
  auto shadow = S::CreatePlaneShadow();
  // The call returns true even though no camera could be made: past the stencil check, a failure
  // shows only in the log, so the result alone does not prove that shadows are drawn.
  ASSERT_TRUE(shadow->OpenPlaneShadow(true, Color(), {0, -1, 0, 0}, 1, Model()));
  EXPECT_EQ(Logged("Open scene plane shadow failed, main camera is null."), 1);
  EXPECT_EQ(S::PlaneShadowCam, nullptr);

  MainCamera();
  // The same component can be opened again once a main camera exists. This time the camera is made
  // and kept, only without a replacement shader.
  ASSERT_TRUE(shadow->OpenPlaneShadow(true, Color(), {0, -1, 0, 0}, 1, Model()));
  EXPECT_EQ(Logged("Open scene plane shadow failed, plane shadow shader is null !"), 1);
  ASSERT_NE(S::PlaneShadowCam, nullptr);
  EXPECT_EQ(S::PlaneShadowCam->replacementShader(), nullptr);
}

TEST_F(CharacterPlaneShadowTest, PostEffectRendersTheCameraOnceIntoItsTexture) {
  MainCamera();
  auto shadow = S::CreatePlaneShadow();
  ASSERT_TRUE(shadow->OpenPlaneShadow(true, Color(), {0, -1, 0, 0}, 1 << 9, Model()));
  auto cam = S::PlaneShadowCam;
  auto tex = host::RenderTexture::GetTemporary(64, 32, 24);
  // Clears earlier entries, so the counts below cover only the renders made by the post effect
  // calls.
  host::DrawLog::Clear();

  S::HandlePlaneShadowCamForPostEffect(tex);
  auto renders = host::DrawLog::OfKind(host::DrawOpKind::Render);
  ASSERT_EQ(renders.size(), 1u);
  EXPECT_EQ(renders[0]->camera, cam);
  EXPECT_EQ(renders[0]->target, tex);
  // The texture is the target for the one render only; it is temporary and goes back to the pool
  // at the end of the test.
  EXPECT_EQ(cam->targetTexture(), nullptr);
  // The camera is switched off after its render, so it does not draw a second time by itself, and
  // the getter no longer offers it.
  EXPECT_FALSE(cam->enabled());
  EXPECT_EQ(S::GetPlaneShadowCamera(), nullptr);

  // Switched off: the screen effects leave the camera alone.
  cam->SetEnabled(true);
  S::OpenHandlePostEffect = false;
  S::HandlePlaneShadowCamForPostEffect(tex);
  EXPECT_EQ(host::DrawLog::OfKind(host::DrawOpKind::Render).size(), 1u);
  EXPECT_TRUE(cam->enabled());
  host::RenderTexture::ReleaseTemporary(tex);
}

TEST_F(CharacterPlaneShadowTest, FollowsTheMainCameraAndFeedsTheReceiverMatrix) {
  auto main = MainCamera();
  auto shadow = S::CreatePlaneShadow();
  auto model = Model();
  ASSERT_TRUE(shadow->OpenPlaneShadow(true, Color(), {0, -1, 0, 0}, 1 << 9, model));
  auto root = model->GetRootObj();
  // The root is moved off the origin so that its matrix is not the identity. The matrix takes
  // world points into the root's space: (10, 0, -4) becomes (0, 0, 0).
  root->transform()->SetPosition({10, 0, -4});
  main->transform()->SetPosition({5, 6, 7});
  Frame();
  EXPECT_EQ(shadow->transform()->position(), Vector3(5, 6, 7));
  EXPECT_EQ(host::Shader::GetGlobalMatrix("_World2Receiver"),
            root->transform()->worldToLocalMatrix());

  // Closed: the late step leaves everything where it was.
  ASSERT_TRUE(shadow->OpenPlaneShadow(false, Color(), {}, 0, nullptr));
  // Closing made the object inactive, which alone would keep the late step from running. With the
  // object active again, it is the closed state that must hold the camera at (5, 6, 7).
  shadow->gameObject()->SetActive(true);
  main->transform()->SetPosition({0, 0, 0});
  Frame();
  EXPECT_EQ(shadow->transform()->position(), Vector3(5, 6, 7));
}

TEST_F(CharacterPlaneShadowTest, DestroyingTheComponentClearsTheStatics) {
  MainCamera();
  auto shadow = S::CreatePlaneShadow();
  ASSERT_TRUE(shadow->OpenPlaneShadow(true, Color(), {0, -1, 0, 0}, 1, Model()));
  host::Object::Destroy(shadow);
  // Destruction is carried out with the frame, so the statics are checked only after it.
  Frame();
  EXPECT_FALSE(S::GetOpenPlaneShadow());
  EXPECT_EQ(S::PlaneShadowCam, nullptr);
  EXPECT_EQ(S::planeShadowObject, nullptr);
  EXPECT_EQ(S::GetPlaneShadowCamera(), nullptr);
}

}  // namespace
}  // namespace orv
