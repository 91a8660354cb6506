// Scripts drive the projector shadow and the avatar manager through the binding list.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/models/avatar_manager.h"
#include "engine/models/character_shadow.h"
#include "host/lua/stack.h"
#include "host/lua/stack_guard.h"
#include "tests/engine/models/model_lua_env.h"

namespace orv {
namespace {

// Runs Lua scripts against the bound projector shadow and avatar manager, then checks from C++
// that the calls reached the real objects. The shadow's object is a static and the avatar manager
// a singleton, so both are cleared before and after each test; otherwise a script would meet the
// state of the one before.
class ShadowAvatarLuaTest : public test::ModelLuaEnv {
 protected:
  void SetUp() override {
    ModelLuaEnv::SetUp();
    CharacterShadow::ProjectorShadowObject = nullptr;
    AvatarManager::DestroyInstance();
  }
  void TearDown() override {
    AvatarManager::DestroyInstance();
    CharacterShadow::ProjectorShadowObject = nullptr;
    ModelLuaEnv::TearDown();
  }
};

TEST_F(ShadowAvatarLuaTest, AScriptSetsUpTheShadow) {
  host::lua::StackGuard guard(L_);
  ASSERT_TRUE(Run(R"(
    shadow = CharacterShadow.CreateProjectShadow()
    assert(shadow == CharacterShadow.CreateProjectShadow())
    assert(shadow.ShadowCullingMask == -1 and shadow.ProjectIgnoreLayer == -1)
    shadow.ShadowCullingMask = 256
    shadow.ProjectIgnoreLayer = 16
    shadow:SetArg(3, 9, 0.4, 256, 0.1, 0.2)
    local o = shadow.m_targetOffset
    assert(o.x == 5 and o.y == -10 and o.z == -2)
    shadow.m_targetOffset = Vector3.New(1, 2, 3)
    shadow.m_targetForward = 45
    shadow:SetTarget(nil, Vector3.New(0, 1, 0), 10)
  )"));
  Frame();
  auto shadow = CharacterShadow::ProjectorShadowObject->GetComponent<CharacterShadow>();
  ASSERT_NE(shadow, nullptr);
  // The masks end up on the parts that use them: the shadow camera draws the layer of bit 8 (256)
  // and the projector skips that of bit 4 (16).
  EXPECT_EQ(shadow->m_child->cullingMask(), 256);
  EXPECT_EQ(shadow->m_projectCom->ignoreLayers(), 16);
  EXPECT_EQ(shadow->m_textureSize, 256);
  // SetTarget ran last in the script, so its offset and its 10 replace the (1, 2, 3) and 45
  // assigned just before.
  EXPECT_EQ(shadow->m_targetOffset, host::Vector3(0, 1, 0));
  EXPECT_FLOAT_EQ(shadow->m_targetForward, 10);
  ASSERT_TRUE(Run(R"(
    assert(shadow.ShadowCullingMask == 256 and shadow.ProjectIgnoreLayer == 16)
    shadow:SetActive(false)
    assert(not shadow.enabled)
  )"));
}

TEST_F(ShadowAvatarLuaTest, AScriptMakesAndEndsAvatarViews) {
  host::lua::StackGuard guard(L_);
  // The 4 is the scene key. The script looks the model up by its id, which is 1 for the first
  // model made here.
  auto model = manager_->CreateModelData(4, EntityType::OtherRole, {},
                                         std::make_shared<VisualPropertyInfo>());
  model->InstallObject(host::SceneObject::Create("hero"));
  auto widget = host::SceneObject::Create("avatar_tx")->AddComponent<UGUITexture>();
  host::lua::Stack<std::shared_ptr<UGUITexture>>::Push(L_, widget);
  // Setting the global also pops the widget, so the stack is back at its earlier height.
  lua_setglobal(L_, "widget");
  // DestroyFromMgr already takes the view off the manager's list, so the DestroyAvatar call after
  // it meets an unlisted view and changes nothing.
  ASSERT_TRUE(Run(R"(
    local mgr = Singleton_AvatarManager.GetInstance()
    local model = Singleton_ModelDataManager.GetInstance():GetModelData(1)
    view = mgr:CreateAvatar(model, widget, 128, 64, false, 24)
    assert(view ~= nil and view:GetEntity() == model)
    view:DestroyFromMgr()
    assert(view.Destroying)
    mgr:DestroyAvatar(view)
  )"));
  EXPECT_EQ(AvatarManager::Instance().AvatarCount(), 0);
}

}  // namespace
}  // namespace orv
