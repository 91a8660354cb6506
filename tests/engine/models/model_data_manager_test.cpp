#include "engine/models/model_data_manager.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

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
