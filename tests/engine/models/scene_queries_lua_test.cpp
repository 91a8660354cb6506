// What scripts ask the scene and the models about the screen, and the scene's unload step, through
// the engine's binding list.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/models/visual_property_info.h"
#include "engine/scene/terrain_helper.h"
#include "engine/ui/ui_resource_manager.h"
#include "host/lua/stack_guard.h"
#include "host/physics/physics.h"
#include "host/render/camera.h"
#include "host/scene/scene_object.h"
#include "tests/engine/models/model_lua_env.h"

namespace orv {
namespace {

class SceneQueriesLuaTest : public test::ModelLuaEnv {
 protected:
  void SetUp() override {
    ModelLuaEnv::SetUp();
    TerrainHelper::Reset();
    auto cam = host::SceneObject::Create("camera");
    cam->SetTag("MainCamera");
    camera_ = cam->AddComponent<host::Camera>();
    // A box straight ahead, on layer 4, linked to the model of scene key 100.
    auto box = host::SceneObject::Create("box");
    box->transform()->SetPosition(host::Vector3(0, 0, 5));
    box->SetLayer(4);
    box->AddComponent<host::BoxCollider>()->SetSize({2, 2, 2});
    auto model = manager_->CreateModelData(100, EntityType::Monster, {},
                                           std::make_shared<VisualPropertyInfo>());
    manager_->LinkScenode2Model(box, model->GetId());
    ASSERT_TRUE(Run("centre = Vector3.New(" + std::to_string(camera_->pixelWidth() / 2.0f) + ", " +
                    std::to_string(camera_->pixelHeight() / 2.0f) + ", 0)"));
  }
  void TearDown() override {
    UIResourceManager::DestroyInstance();
    TerrainHelper::Reset();
    ModelLuaEnv::TearDown();
  }
  std::shared_ptr<host::Camera> camera_;
};

// Both raised "table expected, got nil" for a missing array.
TEST_F(SceneQueriesLuaTest, AMissingArrayCountsAsEmpty) {
  host::lua::StackGuard guard(L_);
  EXPECT_TRUE(Run(R"(
    local models = ModelDataManager.GetInstance()
    local hits = models:GetHitEntitysByScreenPos(centre, nil)
    assert(#hits == 1 and hits[1] == 100, #hits)
    assert(#models:GetHitEntitysByScreenPos(centre, {4}) == 0)
    local scene = TerrainHelper.GetInstance()
    local found = scene:GetSceneEntitys(centre, {4}, nil)
    assert(found and found.name == "box")
    assert(scene:GetSceneEntitys(centre, nil, nil) == nil)
    assert(scene:GetSceneEntitys(centre, {4}, {"box"}).name == "box")
  )"));
}

// The unload step never asked the UI resource manager to let go of what it no longer uses.
TEST_F(SceneQueriesLuaTest, UnloadingThePoolUnloadsUnusedUIResourcesThenCallsBack) {
  host::lua::StackGuard guard(L_);
  UIResourceManager::CreateInstance();
  auto& ui = UIResourceManager::Instance();
  WindowTemplateInfo stale;
  stale.windowName = "stale";
  stale.timeOut = 1;
  stale.startTime = -100;
  ui.mWindowTemplate["stale"] = stale;
  WindowTemplateInfo kept;
  kept.windowName = "kept";
  kept.timeOut = -1;
  ui.mWindowTemplate["kept"] = kept;
  EXPECT_TRUE(Run(R"(
    local scene = TerrainHelper.GetInstance()
    unloaded = 0
    scene:RegisterUnLoadResCompleteCallBack(function() unloaded = unloaded + 1 end)
    scene:UnLoadResourceInPool()
    assert(unloaded == 1 and scene:IsLoadingScene())
  )"));
  EXPECT_FALSE(ui.mWindowTemplate.contains("stale"));
  EXPECT_TRUE(ui.mWindowTemplate.contains("kept"));
}

}  // namespace
}  // namespace orv
