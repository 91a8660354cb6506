// The interface model view over a model built by the model manager: placement, camera, the drag
// through the widget's listener, animation, refresh and the ends of a view.
#include "engine/models/ui_avatar.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/foundation/common_const.h"
#include "host/anim/animation.h"
#include "host/lua/binder.h"
#include "host/lua/host_bindings.h"
#include "host/lua/state.h"
#include "host/math/math_lua.h"
#include "host/render/skinned_mesh_renderer.h"
#include "host/ui/event_data.h"
#include "tests/engine/models/model_env.h"

namespace orv {

void BindUIAvatar(host::lua::Binder& b);

namespace {

using host::Vector3;

// Away from the origin, so a body that was never moved cannot pass the position checks.
const Vector3 kStage{0, -2020, 0};

// Adds to the model environment one texture widget, which a view both draws on and listens to for
// drags. Views come from View() over models from Model(), and the tests differ mainly in whether
// the view shows a copy or the manager's own model.
class UIAvatarTest : public test::ModelEnv {
 protected:
  void SetUp() override {
    ModelEnv::SetUp();
    // The layer is static state that outlives the fixture, so it is saved here and put back in
    // TearDown. The number 12 gives the layer check a known value.
    saved_layer_ = CommonConst::AvatarLayer;
    CommonConst::AvatarLayer = 12;
    auto go = host::SceneObject::Create("avatar_tx");
    widget_ = go->AddComponent<UGUITexture>();
  }
  void TearDown() override {
    CommonConst::AvatarLayer = saved_layer_;
    ModelEnv::TearDown();
  }

  // A built unskinned model with a clip animation holding "idle" and "run".
  ModelDataManager::ModelPtr Model() {
    // The asset has to be served before the model is requested, and creation takes frames, so the
    // animation can be added only once FramesUntilCreated has succeeded.
    ServeNoSkin("monster", "m1", "m1_mat");
    auto model = Create(1, EntityType::Monster, NoSkin("m1", "m1_mat"));
    EXPECT_TRUE(FramesUntilCreated(model));
    auto animation = model->GetInstance()->InstanceObject()->AddComponent<host::Animation>();
    for (const char* name : {"idle", "run"})
      animation->AddClip(host::AnimationClip::Create(name, 1.0f, host::WrapMode::Once), name);
    // The clips came after the installation: the model's clip player takes them up again.
    model->GetAnimManager()->OnInit(model.get());
    return model;
  }
  // With clone set, the view shows a copy of the model's object; otherwise it takes that object
  // itself to the stage.
  std::shared_ptr<UIAvatar> View(const ModelDataManager::ModelPtr& model, bool clone) {
    return std::make_shared<UIAvatar>(model, widget_, 256, 128, clone, kStage, 24);
  }
  // Presses the widget for a frame, then drags it by `dx`.
  void Drag(float dx) {
    // The listener exists only after SetDragEvent(true), so call that first. A failed ASSERT
    // leaves just this helper, not the test that called it.
    auto listener = widget_->GetComponent<UGUIEventListener>();
    ASSERT_NE(listener, nullptr);
    host::PointerEventData data(nullptr);
    listener->OnPointerDown(data);
    Frame();
    data.delta = {dx, 0};
    listener->OnDrag(data);
  }
  // Brings the yaw from 0..360 into -180..180: a turn of -30 degrees reads back as 330 and becomes
  // -30 here, so signed expectations can be compared directly.
  static float Yaw(const std::shared_ptr<host::SceneObject>& go) {
    const float y = go->transform()->eulerAngles().y;
    return y > 180 ? y - 360 : y;
  }

  std::shared_ptr<UGUITexture> widget_;
  int saved_layer_ = 0;
};

TEST_F(UIAvatarTest, AModelWithoutObjectGivesNoCameraAndNoAnimation) {
  // No frames run after this call, so the model has no object yet. The view must still be
  // constructible and answer with null or false, and the same goes for a view over a null model.
  auto model =
      manager_->CreateModelData(1, EntityType::Monster, {}, std::make_shared<VisualPropertyInfo>());
  auto view = View(model, false);
  EXPECT_EQ(view->GetAvatarCamera(), nullptr);
  EXPECT_EQ(view->AvatarObject(), nullptr);
  EXPECT_FALSE(view->SetAvatarAnimation("idle", host::WrapMode::Loop));
  EXPECT_FALSE(View(nullptr, true)->InitAvatar(nullptr));
}

TEST_F(UIAvatarTest, TheModelStandsOnStageBeforeItsOwnCamera) {
  auto model = Model();
  auto body = model->GetInstance()->InstanceObject();
  // The child tells two reaches apart: the skin quality is raised from Bone1 to Bones2 down the
  // hierarchy, while the layer changes on the body alone.
  auto child = host::SceneObject::Create("skin");
  child->transform()->SetParent(body->transform(), false);
  auto skin = child->AddComponent<host::SkinnedMeshRenderer>();
  skin->SetQuality(host::SkinQuality::Bone1);
  const int child_layer = child->layer();

  auto view = View(model, false);
  EXPECT_EQ(view->GetEntity(), model);
  EXPECT_EQ(view->AvatarObject(), body);
  EXPECT_EQ(body->transform()->position(), kStage);
  EXPECT_EQ(body->layer(), 12);
  EXPECT_EQ(child->layer(), child_layer);  // its own object only
  EXPECT_EQ(skin->quality(), host::SkinQuality::Bones2);

  const auto& rt = view->RenderTarget();
  ASSERT_NE(rt, nullptr);
  // Width and height are the 256 and 128 passed in by View().
  EXPECT_EQ(rt->width(), 256);
  EXPECT_EQ(rt->height(), 128);
  EXPECT_EQ(rt->depth(), 16);
  EXPECT_EQ(rt->renderFormat(), host::RenderTextureFormat::ARGB32);

  auto camera = view->GetAvatarCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->gameObject()->name(), "UIAvatarCamera");
  EXPECT_EQ(camera->clearFlags(), host::CameraClearFlags::SolidColor);
  EXPECT_EQ(camera->backgroundColor(), host::Color(0, 0, 0, 0));
  EXPECT_EQ(camera->depth(), -1);
  EXPECT_TRUE(camera->orthographic());
  // The aspect stays at 1 although the target is twice as wide as it is high, so it is not derived
  // from the texture.
  EXPECT_EQ(camera->aspect(), 1);
  EXPECT_FLOAT_EQ(camera->orthographicSize(), 1.3f);
  EXPECT_EQ(camera->nearClipPlane(), -100);
  EXPECT_EQ(camera->farClipPlane(), 100);
  // The stage at (0, -2020, 0) puts the camera at (0, -2019, 1): one unit up and one along z, with
  // a half turn about the up axis.
  EXPECT_EQ(camera->transform()->position(), kStage + Vector3(0, 1, 1));
  // Compared by the angle between the rotations, because a quaternion and its negative describe
  // the same turn and a comparison by component could fail on a correct result.
  EXPECT_LT(host::Quaternion::Angle(camera->transform()->localRotation(),
                                    host::Quaternion::Euler(0, 180, 0)),
            1e-2f);
  EXPECT_FALSE(camera->allowMSAA());
  EXPECT_EQ(view->GetRendererCamera(), camera);

  // Nothing shows before the snapshot binding.
  EXPECT_EQ(camera->targetTexture(), nullptr);
  // This call joins both ends: the camera starts rendering into the target and the widget shows
  // that same texture.
  view->AvatarSnapshotUpdate();
  EXPECT_EQ(camera->targetTexture(), rt);
  EXPECT_EQ(widget_->Texturex(), rt);
}

TEST_F(UIAvatarTest, ADragTurnsTheCopyWithCloneAndTheModelWithout) {
  struct Case {
    const char* name;
    bool clone;
    bool reverse;
    // The yaw of the manager's model and that of the object on show. Without a copy they are one
    // object, so the two numbers agree; with a copy the model must stay at 0.
    float model_yaw;
    float shown_yaw;
  };
  // A drag of 30 to the right turns by -30 degrees about the up axis, +30 reversed.
  const Case cases[] = {
      {"own model", false, false, -30, -30},
      {"own model, reversed", false, true, 30, 30},
      {"copy", true, false, 0, -30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = Model();
    auto body = model->GetInstance()->InstanceObject();
    auto view = View(model, c.clone);
    view->ReverseRotate(c.reverse);
    view->SetDragEvent(true);
    Drag(30);
    EXPECT_NEAR(Yaw(body), c.model_yaw, 1e-3f);
    EXPECT_NEAR(Yaw(view->AvatarObject()), c.shown_yaw, 1e-3f);
    // Both sides are raw angles here, so after a turn of -30 CurrentEuler has to report 330 like
    // the transform.
    EXPECT_NEAR(view->CurrentEuler().y, view->AvatarObject()->transform()->eulerAngles().y, 1e-3f);
    if (c.clone) {
      EXPECT_EQ(view->AvatarObject()->name(), "avatar");
    }

    // Ending the drag takes the listener off the widget. All rows share that widget, so a leftover
    // listener would carry over into the next one.
    view->SetDragEvent(false);
    EXPECT_EQ(widget_->GetComponent<UGUIEventListener>(), nullptr);
    view->Destroy();
    model->Destroy(false);
    Frame();
  }
}

TEST_F(UIAvatarTest, WithoutAPressADragTurnsNothing) {
  auto model = Model();
  auto view = View(model, false);
  view->SetDragEvent(true);
  host::PointerEventData data(nullptr);
  data.delta = {30, 0};
  // The event does reach the listener, but no OnPointerDown came before it, so the yaw must stay
  // at 0.
  widget_->GetComponent<UGUIEventListener>()->OnDrag(data);
  EXPECT_NEAR(Yaw(view->AvatarObject()), 0, 1e-3f);
}

TEST_F(UIAvatarTest, AnimationPlaysOnTheCopyOrThroughTheModel) {
  for (bool clone : {false, true}) {
    SCOPED_TRACE(clone ? "copy" : "own model");
    auto model = Model();
    auto view = View(model, clone);
    EXPECT_TRUE(view->SetAvatarAnimation("run", host::WrapMode::Loop));
    auto shown = view->AvatarObject()->GetComponent<host::Animation>();
    EXPECT_TRUE(shown->IsPlaying("run"));
    EXPECT_EQ(shown->state("run")->wrapMode(), host::WrapMode::Loop);
    // Only a copy has an animation apart from the model's. Without one, the model's own animation
    // is the one playing, and this check could not hold.
    if (clone) {
      EXPECT_FALSE(model->GetInstance()->ObjAnimation()->isPlaying());
    }
    view->Destroy();
    model->Destroy(false);
    Frame();
  }
}

TEST_F(UIAvatarTest, RefreshFindsTheModelAgainAndRestoresRotationAndAnimation) {
  auto model = Model();
  auto view = View(model, true);
  view->SetDragEvent(true);
  Drag(45);
  view->SetAvatarAnimation("run", host::WrapMode::Once);
  // Held here so that the old copy can still be asked whether it was destroyed after the view has
  // replaced it.
  auto first_copy = view->AvatarObject();

  ASSERT_TRUE(view->RefreshAvatar());
  Frame();
  EXPECT_TRUE(first_copy->destroyed());
  auto copy = view->AvatarObject();
  ASSERT_TRUE(host::Alive(copy));
  EXPECT_NEAR(Yaw(copy), -45, 1e-3f);
  EXPECT_NEAR(Yaw(model->GetInstance()->InstanceObject()), 0, 1e-3f);  // the game's model
  // The clip was started with Once above, yet it is in Loop after the refresh: the rotation is
  // restored as it was, the wrap mode is not.
  EXPECT_EQ(copy->GetComponent<host::Animation>()->state("run")->wrapMode(), host::WrapMode::Loop);

  // With the model gone the refresh has nothing to rebuild from. It must report false and keep the
  // present copy instead of leaving the view empty.
  model->Destroy(false);
  Frame();
  EXPECT_FALSE(view->RefreshAvatar());
  EXPECT_EQ(view->AvatarObject(), copy);
  EXPECT_TRUE(host::Alive(copy));
}

TEST_F(UIAvatarTest, DestroyEndsTheCopyButKeepsTheGamesModel) {
  for (bool clone : {false, true}) {
    SCOPED_TRACE(clone ? "copy" : "own model");
    auto model = Model();
    auto body = model->GetInstance()->InstanceObject();
    auto view = View(model, clone);
    // Taken before the view ends, since the view lets go of its references and the checks below
    // need the objects themselves.
    auto shown = view->AvatarObject();
    auto camera = view->GetAvatarCamera()->gameObject();
    view->DestroyFromMgr();  // no avatar manager: the view ends here
    Frame();
    EXPECT_TRUE(view->IsDestroying());
    EXPECT_EQ(view->GetEntity(), nullptr);
    EXPECT_TRUE(host::Alive(body));
    // The copy belongs to the view and dies with it, while the model's own object survives; the
    // expected value is therefore the clone flag itself.
    EXPECT_EQ(shown->destroyed(), clone);
    EXPECT_TRUE(camera->destroyed());
    model->Destroy(false);
    Frame();
  }
  // One render target per view: the two rounds take two and must return both.
  EXPECT_EQ(host::RenderTexture::temporaryTaken(), 2);
  EXPECT_EQ(host::RenderTexture::temporaryReleased(), 2);
}

TEST_F(UIAvatarTest, ClearGivesTheTextureBackAndLeavesTheModelInPlace) {
  auto model = Model();
  auto view = View(model, false);
  view->AvatarSnapshotUpdate();
  view->SetCameraPosition({0, 0, -3});
  auto camera = view->GetAvatarCamera();
  // The given position is added to the default offset: (0, 1, 1) plus (0, 0, -3) gives (0, 1, -2)
  // from the stage.
  EXPECT_EQ(camera->transform()->position(), kStage + Vector3(0, 1, -2));
  // Makes the target the active one, so that Clear also has to reset the global active texture and
  // not just hand the target back.
  host::RenderTexture::SetActive(view->RenderTarget());
  view->Clear();
  Frame();
  EXPECT_EQ(host::RenderTexture::temporaryTaken(), host::RenderTexture::temporaryReleased());
  EXPECT_EQ(host::RenderTexture::active(), nullptr);
  EXPECT_EQ(view->RenderTarget(), nullptr);
  EXPECT_EQ(camera->targetTexture(), nullptr);
  EXPECT_FALSE(host::Alive(camera));
  EXPECT_EQ(view->GetAvatarCamera(), nullptr);
  EXPECT_EQ(view->AvatarObject()->transform()->position(), kStage);
  view->Clear();  // twice: nothing more to give back
  EXPECT_EQ(host::RenderTexture::temporaryTaken(), host::RenderTexture::temporaryReleased());
}

TEST_F(UIAvatarTest, ScriptsDriveAView) {
  auto model = Model();
  auto view = View(model, false);
  // Declared after the model and the view, so the Lua state closes before either of them goes.
  host::lua::State lua;
  {
    host::lua::Binder g(lua.L());
    host::BindMathValues(g);
    host::lua::Binder h(lua.L(), "host");
    // The camera class and the two general ones are bound so that the script can receive the
    // result of GetAvatarCamera.
    for (auto* bind : {&host::BindObject, &host::BindComponent, &host::BindCamera}) bind(h);
    host::lua::Binder b(lua.L());
    BindUIAvatar(b);
  }
  host::lua::Stack<std::shared_ptr<UIAvatar>>::Push(lua.L(), view);
  lua_setglobal(lua.L(), "view");
  std::string error;
  ASSERT_TRUE(
      lua.DoBuffer("view:ReverseRotate(true) "
                   "played = view:SetAvatarAnimation('idle', 2) "
                   "view:SetCameraPosition(Vector3.New(1, 0, 0)) "
                   "has_camera = view:GetAvatarCamera() ~= nil "
                   "view.Destroying = true",
                   "=test", &error))
      << error;
  // Both results stay on the stack until the joint pop below; index -1 is the one pushed last.
  lua_getglobal(lua.L(), "played");
  EXPECT_TRUE(lua_toboolean(lua.L(), -1));
  lua_getglobal(lua.L(), "has_camera");
  EXPECT_TRUE(lua_toboolean(lua.L(), -1));
  lua_pop(lua.L(), 2);
  EXPECT_TRUE(view->IsDestroying());
  // Setting Destroying only marks the view, so the camera is still there, at the default (0, 1, 1)
  // plus the script's (1, 0, 0).
  EXPECT_EQ(view->GetAvatarCamera()->transform()->position(), kStage + Vector3(1, 1, 1));
}

}  // namespace
}  // namespace orv
