// The manager of the interface model views: the stage positions it gives out, the refusal on a
// device without ARGB32 render textures, destruction by identity, and the views' way back to it.
#include "engine/models/avatar_manager.h"

#include <gtest/gtest.h>

#include <limits>

#include "host/render/render_texture.h"
#include "host/scene/transform.h"
#include "tests/engine/models/model_env.h"

namespace orv {
namespace {

using host::RenderTexture;
using host::RenderTextureFormat;

class AvatarManagerTest : public test::ModelEnv {
 protected:
  void SetUp() override {
    ModelEnv::SetUp();
    AvatarManager::DestroyInstance();
    mgr_ = &AvatarManager::Instance();
    widget_ = host::SceneObject::Create("avatar_tx")->AddComponent<UGUITexture>();
  }
  void TearDown() override {
    AvatarManager::DestroyInstance();
    ModelEnv::TearDown();
  }
  ModelDataManager::ModelPtr Model(int key = 1) {
    auto model = manager_->CreateModelData(key, EntityType::OtherRole, {},
                                           std::make_shared<VisualPropertyInfo>());
    model->InstallObject(host::SceneObject::Create("hero"));
    return model;
  }
  std::shared_ptr<UIAvatar> View(const ModelDataManager::ModelPtr& model, bool clone = false) {
    return mgr_->CreateAvatar(model, widget_, 128, 128, clone, 24);
  }
  // Where the view shows its model (NaN for no view).
  static float StageY(const std::shared_ptr<UIAvatar>& view) {
    if (!view || !view->AvatarObject()) return std::numeric_limits<float>::quiet_NaN();
    return view->AvatarObject()->transform()->position().y;
  }

  AvatarManager* mgr_ = nullptr;
  std::shared_ptr<UGUITexture> widget_;
};

TEST_F(AvatarManagerTest, ViewsStepDownTheStageAndWrapBelowTheLowest) {
  auto model = Model();
  auto first = View(model);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(model->GetInstance()->InstanceObject()->transform()->position(),
            host::Vector3(0, -2020, 0));
  EXPECT_FLOAT_EQ(StageY(View(model)), -2040);
  EXPECT_EQ(mgr_->AvatarCount(), 2);
  // Views 3 to 9900 reach -200000 exactly; the 9901st would fall below and starts over.
  for (int n = 3; n <= 9900; ++n) {
    auto view = View(model);
    if (n == 9900) {
      EXPECT_FLOAT_EQ(StageY(view), -200000);
    }
    mgr_->DestroyAvatar(view);
    if (n % 500 == 0) Frame();  // lets the destroyed copies and cameras go
  }
  EXPECT_FLOAT_EQ(StageY(View(model)), -2000);
  EXPECT_FLOAT_EQ(StageY(View(model)), -2020);
}

TEST_F(AvatarManagerTest, NoViewWithoutArgb32RenderTexturesOrAModelObject) {
  RenderTexture::SetFormatSupported(RenderTextureFormat::ARGB32, false);
  EXPECT_EQ(View(Model()), nullptr);
  EXPECT_EQ(Logged("AvatarManager : RenderTextureFormat.ARGB32 is not supported on this platform! "
                   "Not support Create Avatar."),
            1);
  EXPECT_EQ(RenderTexture::temporaryTaken(), 0);

  RenderTexture::SetFormatSupported(RenderTextureFormat::ARGB32, true);
  EXPECT_EQ(View(nullptr), nullptr);
  EXPECT_EQ(View(manager_->CreateModelData(2, EntityType::OtherRole, {},
                                           std::make_shared<VisualPropertyInfo>())),
            nullptr);
  EXPECT_EQ(mgr_->AvatarCount(), 0);
  // The refusals used no stage position.
  EXPECT_FLOAT_EQ(StageY(View(Model(3))), -2020);
}

TEST_F(AvatarManagerTest, DestroyTouchesOnlyListedViews) {
  auto model = Model();
  auto listed = View(model);
  auto stranger = std::make_shared<UIAvatar>(model, widget_, 64, 64, false, host::Vector3(), 16);
  mgr_->DestroyAvatar(stranger);
  mgr_->DestroyAvatar(nullptr);
  EXPECT_FALSE(stranger->IsDestroying());
  EXPECT_NE(stranger->RenderTarget(), nullptr);
  EXPECT_EQ(mgr_->AvatarCount(), 1);

  // The view's own way out goes through the manager, once.
  listed->DestroyFromMgr();
  EXPECT_TRUE(listed->IsDestroying());
  EXPECT_EQ(listed->RenderTarget(), nullptr);
  EXPECT_EQ(mgr_->AvatarCount(), 0);
  stranger->DestroyFromMgr();
  EXPECT_FALSE(stranger->IsDestroying());
  stranger->Destroy();
  EXPECT_EQ(RenderTexture::temporaryInUse(), 0);
}

TEST_F(AvatarManagerTest, WithoutManagerAViewEndsItself) {
  auto view = View(Model());
  AvatarManager::DestroyInstance();
  view->DestroyFromMgr();
  EXPECT_TRUE(view->IsDestroying());
  EXPECT_EQ(AvatarManager::GetInstance(0), nullptr);
}

}  // namespace
}  // namespace orv
