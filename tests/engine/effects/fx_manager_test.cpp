#include "engine/effects/fx_manager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/effects/fx_env.h"

namespace orv {
namespace {

class FxManagerTest : public test::FxEnv {};

TEST_F(FxManagerTest, MakesItsFourKeptRoots) {
  for (const char* name : {"FxInstancePool", "SceneFxInstaceRoot", "FxTemplatePool",
                           "PreInstanceMainRoleEffectRoot"}) {
    auto root = host::SceneObject::Find(name);
    if (!root) {  // the template root is inactive and not found by name
      EXPECT_STREQ(name, "FxTemplatePool");
      continue;
    }
    EXPECT_TRUE(root->keptAcrossScenes()) << name;
  }
  EXPECT_EQ(fx_->GetFxInstanceRoot()->sceneObject()->name(), "SceneFxInstaceRoot");
  EXPECT_EQ(Create(""), nullptr);
}

TEST_F(FxManagerTest, RequestsDuringOneLoadShareOneBatchAndAreServedInOrder) {
  ServeEffect("fx/hit", 2);
  auto first = Create("fx/hit");
  auto taken_back = Create("fx/hit");
  auto second = Create("fx/hit");
  EXPECT_EQ(BatchManager::instance()->pendingBatchCount(), 1);
  for (const auto& i : {first, taken_back, second}) {
    EXPECT_TRUE(i->IsUsingFakeObject());
    EXPECT_FALSE(i->IsCreateComplete());
  }
  // Given back while waiting: a later rental gets a new load key, so its entry is skipped.
  fx_->AddFxToRemoveList(taken_back, 0);
  LoadTemplate("fx/hit");
  EXPECT_EQ(fx_->TemplateMap().at("fx/hit").go->name(), "fx/hit");
  for (const auto& i : {first, second}) {
    EXPECT_TRUE(i->IsCreateComplete());
    EXPECT_FALSE(i->IsUsingFakeObject());
    EXPECT_EQ(i->InstanceObject()->name(), "fx/hit");
    EXPECT_EQ(i->ActiveParticleSystemCnt(), 2);
  }
  EXPECT_FALSE(taken_back->IsCreateComplete());
  EXPECT_FALSE(taken_back->InstanceObject());
  EXPECT_LT(first->InstanceObject()->GetInstanceID(), second->InstanceObject()->GetInstanceID());
  EXPECT_EQ(fx_->GetTotalNonFakeEffectCount(), 2);
  // The placeholders went back to the pool.
  EXPECT_EQ(fx_->FxObjectPool().GetCacheCountByKey(fx_->FakeScenodeName), 3);
  // With the template present a request is complete at once with a clone.
  auto third = Create("fx/hit");
  EXPECT_TRUE(third->IsCreateComplete());
  EXPECT_FALSE(third->IsUsingFakeObject());
}

TEST_F(FxManagerTest, BudgetTable) {
  ServeEffect("fx/two", 2);
  fx_->PreLoadCommonFxTemplate("fx/two", {}, FxWeight::DestroyOnLoad);
  LoadTemplate("fx/two");
  HardWareQuality::mLowQuality->mParticleBalanceCount = 4;
  // Two played effects: 4 active systems, equal to the budget, is still leisure.
  for (int i = 0; i < 2; ++i) Create("fx/two")->Play(0, false);
  EXPECT_EQ(fx_->GetTotalActiveParticleSystemCount(), 4);
  EXPECT_TRUE(fx_->IsSystemLeisure());
  Create("fx/two")->Play(0, false);
  EXPECT_FALSE(fx_->IsSystemLeisure());

  struct Case {
    const char* what;
    FxWeight weight;
    bool force;
    bool hideAll;
    bool placeholder;
  };
  for (const Case& c : {Case{"ordinary", FxWeight::DestroyOnLoad, false, false, true},
                        Case{"kept weight", FxWeight::DontDestroyOnLoad, false, false, true},
                        Case{"UI weight", FxWeight::UI, false, false, false},
                        Case{"forced", FxWeight::DestroyOnLoad, true, false, false},
                        Case{"hide all", FxWeight::UI, true, true, true}}) {
    SCOPED_TRACE(c.what);
    StatHelper::Instance().SetHideAllEffect(c.hideAll);
    auto i = Create("fx/two", c.weight, c.force);
    EXPECT_EQ(i->IsUsingFakeObject(), c.placeholder);
    EXPECT_TRUE(i->IsCreateComplete());
    if (c.placeholder) {
      EXPECT_EQ(i->InstanceObject()->name(), "_tempFxObj");
      i->Play(0, false);
      EXPECT_FALSE(i->IsPlaying());
    }
  }
  StatHelper::Instance().SetHideAllEffect(false);
  // A final placeholder is never swapped, even when its name loads again.
  EXPECT_FALSE(fx_->HasWaitingList("fx/two"));
}

TEST_F(FxManagerTest, AUIWeightObjectIsNeverCached) {
  ServeEffect("fx/ui", 1);
  fx_->PreLoadCommonFxTemplate("fx/ui", {}, FxWeight::UI);
  LoadTemplate("fx/ui");
  auto ui = Create("fx/ui", FxWeight::UI);
  auto plain = Create("fx/ui");
  ASSERT_TRUE(ui->IsCreateComplete());
  auto ui_obj = ui->InstanceObject();
  fx_->AddFxToRemoveList(ui, 0);
  fx_->AddFxToRemoveList(plain, 0);
  EXPECT_EQ(fx_->FxObjectPool().GetCacheCountByKey("fx/ui"), 1);
  EXPECT_EQ(fx_->DestroyQueueCount(), 1);
  Frame();
  EXPECT_TRUE(ui_obj->destroyed());
}

// A reused copy keeps what it found on its parts only while they are unchanged.
TEST_F(FxManagerTest, APooledCopyFindsItsPartsAgainWhenTheyChange) {
  ServeEffect("fx/p", 2);
  fx_->PreLoadCommonFxTemplate("fx/p", {}, FxWeight::DestroyOnLoad);
  LoadTemplate("fx/p");
  auto first = Create("fx/p");
  ASSERT_TRUE(first->IsCreateComplete());
  const auto obj = first->InstanceObject();
  EXPECT_EQ(first->ParticleSystems().size(), 2u);
  fx_->AddFxToRemoveList(first, 0);

  auto part = host::SceneObject::Create("extra");
  part->transform()->SetParent(obj->transform(), false);
  auto added = part->AddComponent<host::ParticleSystem>();
  const auto rent = [&](size_t systems, bool has_added) {
    auto fx = Create("fx/p");
    ASSERT_EQ(fx->InstanceObject(), obj);
    const auto& found = fx->ParticleSystems();
    EXPECT_EQ(found.size(), systems);
    EXPECT_EQ(std::find(found.begin(), found.end(), added) != found.end(), has_added);
    fx_->AddFxToRemoveList(fx, 0);
  };
  rent(3, true);  // a part with a system joined
  rent(3, true);  // unchanged
  part->SetActive(false);
  rent(2, false);  // switched off
  part->SetActive(true);
  rent(3, true);
  host::Object::DestroyImmediate(added);
  rent(2, false);  // its system destroyed
  part->AddComponent<host::ParticleSystem>();
  rent(3, false);  // a new one in its place
}

TEST_F(FxManagerTest, TakeBackTimes) {
  ServeEffect("fx/t", 1);
  fx_->PreLoadCommonFxTemplate("fx/t", {}, FxWeight::DestroyOnLoad);
  LoadTemplate("fx/t");
  auto now = Create("fx/t");
  fx_->AddFxToRemoveList(now, 0.001f);
  EXPECT_EQ(fx_->GetTotalEffectCount(), 0);
  EXPECT_EQ(fx_->PendingRemovalCount(), 0);

  auto later = Create("fx/t");
  fx_->AddFxToRemoveList(later, 0.0011f);
  EXPECT_EQ(fx_->PendingRemovalCount(), 1);
  EXPECT_TRUE(later->IsInstanceObjValid());
  // Taken back again: the one record is timed by the second call.
  fx_->AddFxToRemoveList(later, 1.0f);
  EXPECT_EQ(fx_->PendingRemovalCount(), 1);
  Frame(0.5);
  EXPECT_TRUE(later->IsInstanceObjValid());
  Frame(0.6);
  EXPECT_FALSE(later->IsInstanceObjValid());
  EXPECT_EQ(fx_->PendingRemovalCount(), 0);
  // The second request reused the first one's copy.
  EXPECT_EQ(fx_->FxObjectPool().GetCacheCountByKey("fx/t"), 1);
}

TEST_F(FxManagerTest, DestroysOneQueuedObjectAFrameAndAnEqualHashKillsTheOlder) {
  auto a = host::SceneObject::Create("a");
  auto b = host::SceneObject::Create("b");
  fx_->PushScenodeToDestroy(a);
  fx_->PushScenodeToDestroy(b);
  fx_->PushScenodeToDestroy(nullptr);
  EXPECT_EQ(fx_->DestroyQueueCount(), 2);
  Frame();
  EXPECT_TRUE(a->destroyed());
  EXPECT_FALSE(b->destroyed());
  // The same hash again: the queued one is destroyed (end of frame), the new one keeps the slot.
  fx_->PushScenodeToDestroy(b);
  EXPECT_EQ(fx_->DestroyQueueCount(), 1);
  host::Host::Frame(0.01);
  EXPECT_TRUE(b->destroyed());
}

TEST_F(FxManagerTest, TemplateExpiry) {
  struct Case {
    const char* what;
    std::optional<FxWeight> weight;
    bool onlyChangeScene;
    bool idleCopy;
    bool expires;
  };
  for (const Case& c :
       {Case{"unused", FxWeight::DestroyOnLoad, false, false, true},
        Case{"kept weight", FxWeight::DontDestroyOnLoad, false, false, false},
        Case{"no weight", std::nullopt, false, false, false},
        Case{"scene-change release only", FxWeight::DestroyOnLoad, true, false, false},
        Case{"idle copy in the pool", FxWeight::DestroyOnLoad, false, true, false}}) {
    SCOPED_TRACE(c.what);
    FxManager::Reset();
    fx_ = FxManager::GetInstance();
    FxManager::mIsOnlyChangeSceneRelease = c.onlyChangeScene;
    HardWareQuality::mLowQuality->mWornTime = 10000;  // idle copies stay in the pool
    ServeEffect("fx/e", 1);
    fx_->PreLoadCommonFxTemplate("fx/e", {}, FxWeight::DestroyOnLoad);
    LoadTemplate("fx/e");
    if (c.idleCopy) fx_->AddFxToRemoveList(Create("fx/e"), 0);
    if (c.weight) {
      fx_->PreLoadCommonFxTemplate("fx/e", {}, *c.weight);  // refused, but records the weight
    } else {
      fx_->ClearAllCache(false);  // forgets the weight...
      fx_->AddTemplate(host::SceneObject::Create("fx/e"), FxManager::EffectDecodeLevel::end, 0,
                       false);  // ...and a template without one
    }
    // Two passes more than the live time apart: the first lowers the used flag, the second
    // finds the template unused for the live time.
    for (int pass = 0; pass < 3; ++pass) {
      Advance(121);
      Frame();
    }
    EXPECT_EQ(fx_->TemplateMap().contains("fx/e"), !c.expires);
    if (c.expires) {
      EXPECT_EQ(fx_->LastUseTime("fx/e"), -1);
    }
  }
}

TEST_F(FxManagerTest, AMainRoleCopyWithAWrongRepeatCountIsQueued) {
  ServeEffect("fx/way", test::FxTemplate("way", 1, {}, 2));
  fx_->PreLoadMainRoleFxTemplate("fx/way", {}, FxWeight::DontDestroyOnLoad);
  LoadTemplate("fx/way");
  ASSERT_TRUE(fx_->MainRoleScenodes().at("fx/way"));
  auto reserved = fx_->MainRoleScenodes().at("fx/way");
  auto i = Create("fx/way", FxWeight::DestroyOnLoad, false, 3);
  EXPECT_EQ(fx_->DestroyQueueCount(), 1);
  EXPECT_NE(i->InstanceObject(), reserved);  // a clone instead
  EXPECT_TRUE(fx_->MainRoleScenodes().contains("fx/way"));
  EXPECT_FALSE(fx_->MainRoleScenodes().at("fx/way"));
  // Taken back, the copy refills the reserved slot; a second live copy goes to the pool.
  auto j = Create("fx/way");
  fx_->AddFxToRemoveList(i, 0);
  fx_->AddFxToRemoveList(j, 0);
  EXPECT_TRUE(fx_->MainRoleScenodes().at("fx/way"));
  EXPECT_EQ(fx_->FxObjectPool().GetCacheCountByKey("fx/way"), 1);
}

// A template load that ended without a template used to keep its waiters for ever, and every
// later request joined the list without loading again.
TEST_F(FxManagerTest, AFailedLoadReleasesItsWaitersAndTheNextRequestLoadsAgain) {
  auto waiting = Create("fx/missing");
  ASSERT_TRUE(fx_->HasWaitingList("fx/missing"));
  Frames(6);
  EXPECT_EQ(Logged("Effect template load failed"), 1);
  EXPECT_FALSE(fx_->HasWaitingList("fx/missing"));
  EXPECT_TRUE(waiting->IsCreateComplete());
  EXPECT_TRUE(waiting->IsUsingFakeObject());
  EXPECT_EQ(fx_->GetTotalNonFakeEffectCount(), 0);
  // The bundle arrives; the next request loads again and is served.
  ServeEffect("fx/missing", 1);
  BatchManager::Reset();
  auto next = Create("fx/missing");
  LoadTemplate("fx/missing");
  EXPECT_TRUE(next->IsCreateComplete());
  EXPECT_FALSE(next->IsUsingFakeObject());
  EXPECT_TRUE(waiting->IsUsingFakeObject());  // final: never swapped
  fx_->AddFxToRemoveList(waiting, 0);
  EXPECT_EQ(fx_->GetTotalEffectCount(), 1);
}

// Resetting an instance that still holds an object used to queue a timed removal of the instance
// itself, which later took back the effect the instance had been rented for next.
TEST_F(FxManagerTest, AResetInstanceHandsItsObjectBackItself) {
  ServeEffect("fx/r", 1);
  fx_->PreLoadCommonFxTemplate("fx/r", {}, FxWeight::DestroyOnLoad);
  LoadTemplate("fx/r");
  auto i = Create("fx/r");
  i->SetDelayRemoveTime(5);
  auto obj = i->InstanceObject();
  i->Reset();
  EXPECT_EQ(fx_->PendingRemovalCount(), 0);
  EXPECT_FALSE(i->InstanceObject());
  EXPECT_EQ(fx_->FxObjectPool().GetCacheCountByKey("fx/r"), 1);
  EXPECT_EQ(fx_->GetTotalEffectCount(), 0);
  EXPECT_EQ(fx_->GetTotalNonFakeEffectCount(), 0);
  EXPECT_FALSE(obj->destroyed());
}

TEST_F(FxManagerTest, ClearAllCacheKeepsKeptTemplatesUnlessAsked) {
  ServeEffect("fx/keep", 1);
  ServeEffect("fx/drop", 1);
  fx_->PreLoadCommonFxTemplate("fx/keep", {}, FxWeight::DontDestroyOnLoad);
  fx_->PreLoadCommonFxTemplate("fx/drop", {}, FxWeight::DestroyOnLoad);
  LoadTemplate("fx/keep");
  LoadTemplate("fx/drop");
  fx_->AddFxToRemoveList(Create("fx/drop"), 3);
  fx_->ClearAllCache(false);
  EXPECT_TRUE(fx_->TemplateMap().contains("fx/keep"));
  EXPECT_FALSE(fx_->TemplateMap().contains("fx/drop"));
  EXPECT_EQ(fx_->PendingRemovalCount(), 0);
  EXPECT_EQ(fx_->DestroyQueueCount(), 0);
  fx_->ClearAllCache(true);
  EXPECT_TRUE(fx_->TemplateMap().empty());
}

}  // namespace
}  // namespace orv
