#include "engine/models/model_data_manager.h"

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "host/physics/physics.h"
#include "host/render/camera.h"
#include "tests/engine/models/model_env.h"

namespace orv {
namespace {

using ModelDataManagerTest = test::ModelEnv;

// A description no spawn can build: the model registers and stays without object.
std::shared_ptr<VisualPropertyInfo> Unbuildable() { return std::make_shared<VisualPropertyInfo>(); }

TEST_F(ModelDataManagerTest, IdsStartAtOneAndSkipIdsInUseAfterTheWrap) {
  auto first = manager_->CreateModelData(10, EntityType::Monster, {}, Unbuildable());
  auto second = manager_->CreateModelData(11, EntityType::Monster, {}, Unbuildable());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetId(), 1);
  EXPECT_EQ(second->GetId(), 2);
  EXPECT_EQ(manager_->GetModelData(2), second);

  // After the last id the counter starts again at 1, and ids still in use are skipped: handing
  // out 1 again would give the caller the first entity's model.
  manager_->SetIdCountForTests(ModelDataManager::kMaxId);
  auto third = manager_->CreateModelData(12, EntityType::Monster, {}, Unbuildable());
  EXPECT_EQ(third->GetId(), 3);
  EXPECT_NE(third, first);
  EXPECT_EQ(first->GetSceneKey(), 10);
  EXPECT_EQ(manager_->GetModelDataCount(), 3);

  EXPECT_EQ(manager_->CreateModelData(13, EntityType::Monster, {}, nullptr), nullptr);
  EXPECT_EQ(Logged("Create ModelData Failed, VisualPropertyInfo is Null !!!"), 1);
  EXPECT_EQ(manager_->GetModelDataCount(), 3);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// Models on the dummy object are installed inside CreateModelData: their callbacks are due at
// once, which shows the late step's own rules.
class ModelDataManagerLateTest : public test::ModelEnv {
 protected:
  void SetUp() override {
    ModelEnv::SetUp();
    AddDummy(ObjectSpawn::CircleShadowResPath);
  }
  ModelDataManager::ModelPtr Dummy(int sceneKey, std::function<void()> also = {}) {
    return manager_->CreateModelData(sceneKey, EntityType::Monster, {}, NoSkin("m", "m_mat"), true,
                                     {}, [this, also](std::shared_ptr<ModelData> m) {
                                       called_.push_back(m->GetSceneKey());
                                       if (also) also();
                                     });
  }
};

TEST_F(ModelDataManagerLateTest, TheLateStepServesOnlyTheIdsQueuedBeforeIt) {
  ModelDataManager::ModelPtr spawned;
  Dummy(1, [&] { spawned = Dummy(3); });
  Dummy(2);
  auto gone = Dummy(4);
  gone->Destroy();
  EXPECT_TRUE(called_.empty());

  manager_->OnLateUpdate();
  // The model the first callback made is installed at once but waits for the next late step; the
  // model destroyed first gets nothing.
  EXPECT_EQ(called_, (std::vector<int>{1, 2}));
  ASSERT_NE(spawned, nullptr);
  EXPECT_TRUE(spawned->IsCreateSucced());
  manager_->OnLateUpdate();
  EXPECT_EQ(called_, (std::vector<int>{1, 2, 3}));
  manager_->OnLateUpdate();
  EXPECT_EQ(called_.size(), 3u);
}

TEST_F(ModelDataManagerLateTest, TheFrameStepSurvivesModelsMadeAndRemovedDuringIt) {
  for (int key = 1; key <= 3; ++key) Dummy(key);
  // Removing and adding during the walk: the ids of the step's start are looked up again.
  manager_->OnLateUpdate();
  auto first = manager_->GetModelData(1);
  manager_->RemoveModelData(2);
  manager_->OnUpdate();
  EXPECT_EQ(manager_->GetModelDataCount(), 2);
  EXPECT_FALSE(manager_->RemoveModelData(2));
  EXPECT_TRUE(first->IsCreateSucced());
}

class HitTest : public test::ModelEnv {
 protected:
  void SetUp() override {
    ModelEnv::SetUp();
    auto cam = host::SceneObject::Create("camera");
    cam->SetTag("MainCamera");
    camera_ = cam->AddComponent<host::Camera>();
  }
  // A box straight ahead of the camera at depth z, on `layer`, linked to a model of `sceneKey`.
  std::shared_ptr<host::SceneObject> Box(float z, int layer, int sceneKey) {
    auto obj = host::SceneObject::Create("box");
    obj->transform()->SetPosition(host::Vector3(0, 0, z));
    obj->SetLayer(layer);
    obj->AddComponent<host::BoxCollider>();
    if (sceneKey != 0) {
      auto model = manager_->CreateModelData(sceneKey, EntityType::Monster, {},
                                             std::make_shared<VisualPropertyInfo>());
      manager_->LinkScenode2Model(obj, model->GetId());
    }
    return obj;
  }
  std::vector<int> Hit(const std::vector<int>& excluded) {
    const host::Vector3 centre(camera_->pixelWidth() / 2.0f, camera_->pixelHeight() / 2.0f, 0);
    return manager_->GetHitEntitysByScreenPos(centre, excluded);
  }
  std::shared_ptr<host::Camera> camera_;
};

TEST_F(HitTest, ReportsLinkedModelsNearestFirstAndSkipsExcludedLayers) {
  auto player = Box(5, 9, 100);
  Box(8, 10, 200);
  Box(11, 10, 0);  // no model's object
  auto child = host::SceneObject::Create("child");
  child->transform()->SetParent(player->transform(), false);
  child->transform()->SetLocalPosition(host::Vector3(0, 0, 1));
  child->AddComponent<host::BoxCollider>();
  // The first link of an object wins.
  manager_->LinkScenode2Model(player, 2);

  EXPECT_EQ(Hit({}), (std::vector<int>{100, 200}));
  EXPECT_EQ(Hit({9}), (std::vector<int>{200}));
  EXPECT_EQ(Hit({9, 10}), std::vector<int>{});

  int key = 0;
  EXPECT_TRUE(manager_->GetSceneKeyByObject(player, key));
  EXPECT_EQ(key, 100);
  EXPECT_FALSE(manager_->GetSceneKeyByObject(child, key));
  EXPECT_EQ(key, ModelDataManager::kNoSceneKey);
  manager_->UnLinkScenode2Model(player);
  EXPECT_EQ(manager_->GetModelDataByObject(player), nullptr);

  host::Object::DestroyImmediate(camera_->gameObject());
  EXPECT_TRUE(Hit({}).empty());
}

TEST_F(ModelDataManagerTest, SkinQualityFallsBackToDefaultsWithoutATable) {
  // No Lua state at all: the defaults, with the warning.
  manager_->ReadModelDataSkinQuality();
  EXPECT_EQ(Logged(" ReadModelDataSkinQuality error , "), 1);
  EXPECT_EQ(manager_->GetSkinQuality(EntityType::MainRole), host::SkinQuality::Bones2);
  for (EntityType type : {EntityType::OtherRole, EntityType::NPC, EntityType::Monster,
                          EntityType::Mount, EntityType::Wing}) {
    EXPECT_EQ(manager_->GetSkinQuality(type), host::SkinQuality::Bone1);
  }
  EXPECT_EQ(manager_->SkinQualityConfig().size(), 5u);
}

}  // namespace
}  // namespace orv
