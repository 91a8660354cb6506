// Clip playback and clip callbacks of a model: the playing rules (loops, breakable clips, wrap 0
// as clamp forever), callbacks run once the clip has stopped, keys over models, the born clip,
// and a callback that destroys its own model. Driven through Lua on the stepped clock.
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/lua_binder.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/models/anim_manager.h"
#include "engine/models/animation_base.h"
#include "host/lua/lua.h"
#include "tests/engine/models/skin_env.h"
#include "tests/engine/resources/lua_res_env.h"

namespace orv {
namespace {

using host::WrapMode;
using Fade = EAnimCrossFadeType;

class AnimManagerTest : public test::SkinEnv {
 protected:
  void SetUp() override {
    SkinEnv::SetUp();
    LuaScriptMgr::DestroyInstance();
    L_ = LuaScriptMgr::Instance().L();
    test::RegisterBindingList(L_);
    ServeHero();
    ASSERT_TRUE(Run("log = {}; function mark(s) return function() log[#log + 1] = s end end"));
  }
  void TearDown() override {
    LuaScriptMgr::DestroyInstance();
    LuaBinder::Reset();
    SkinEnv::TearDown();
  }
  ::testing::AssertionResult Run(const std::string& code) {
    std::string error;
    if (LuaScriptMgr::Instance().state().DoBuffer(code, "test", &error))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << error;
  }
  std::string Log() {
    lua_getglobal(L_, "log");
    std::string out;
    const int n = static_cast<int>(lua_objlen(L_, -1));
    for (int i = 1; i <= n; ++i) {
      lua_rawgeti(L_, -1, i);
      out += (out.empty() ? "" : ",") + std::string(lua_tostring(L_, -1));
      lua_pop(L_, 1);
    }
    lua_pop(L_, 1);
    return out;
  }
  // A created hero, also known to Lua as the global `name`.
  ModelDataManager::ModelPtr Hero(int key, const std::string& name = "hero") {
    auto model = Create(key, EntityType::MainRole, SkinEnv::Hero());
    EXPECT_TRUE(FramesUntilCreated(model));
    EXPECT_TRUE(Run(name + " = Singleton_ModelDataManager.GetInstance():GetModelData(" +
                    std::to_string(model->GetId()) + ")"));
    return model;
  }
  static std::shared_ptr<host::Animation> AnimOf(const ModelDataManager::ModelPtr& m) {
    return m->GetInstance()->ObjAnimation();
  }
  // Frames while the clip component plays (at most `limit`); true when it stopped.
  bool FramesWhilePlaying(const ModelDataManager::ModelPtr& m, int limit = 100) {
    for (int i = 0; i < limit; ++i) {
      if (!AnimOf(m)->isPlaying()) return true;
      Frame();
    }
    return !AnimOf(m)->isPlaying();
  }
  lua_State* L_ = nullptr;
};

TEST_F(AnimManagerTest, LoopsBreakableAndUnbreakableClipsAndWrapZeroAsClampForever) {
  auto hero = Hero(1);
  AnimManager* anim = hero->GetAnimManager();
  ASSERT_TRUE(anim->CheckAnimation("idle") && anim->CheckAnimation("run"));
  EXPECT_TRUE(hero->SetAnimation("run", WrapMode::Loop, Fade::False, 0));
  Frame();
  EXPECT_FALSE(hero->SetAnimation("run", WrapMode::Loop, Fade::True, 0));  // already looping
  EXPECT_TRUE(hero->SetAnimation("idle", WrapMode::Loop, Fade::True, 0));  // another loop
  EXPECT_TRUE(hero->IsInAnimationPlayingState("idle"));
  EXPECT_TRUE(hero->SetAnimation("run", WrapMode::Once, Fade::False, 0));  // loop then once

  AnimationData locked;
  locked.AnimationName = "idle";
  locked.AnimationSpeed = 1;
  locked.AnimWrapMode = WrapMode::Once;
  ASSERT_TRUE(anim->ChangeAnimation(locked));  // the current clip was breakable
  Frame();
  EXPECT_FALSE(anim->IsBrk());
  EXPECT_FALSE(anim->ChangeAnimation(locked));  // an unbreakable clip refuses even itself
  EXPECT_FALSE(hero->SetAnimation("run", WrapMode::Once, Fade::False, 0));
  ASSERT_TRUE(FramesWhilePlaying(hero));
  EXPECT_TRUE(hero->SetAnimation("run", WrapMode::Default, Fade::False, 0.5f));  // once stopped
  EXPECT_EQ(anim->CurAnimData().AnimWrapMode, WrapMode::ClampForever);
  EXPECT_FLOAT_EQ(hero->GetCurrentAnimationNormalizedTime(), 0.5f);

  // Clamp forever never stops on the host: its end callback never runs.
  ASSERT_TRUE(
      Run("assert(hero:RegisterAnimCallback('run', mark('run'), AnimCBMode.AnimCBOnce, "
          "AnimCBTime.AnimEnd, true))"));
  Frames(100);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(hero->GetCurrentAnimationName(), "run");
  // A missing clip leaves no current state but still counts as a change.
  EXPECT_TRUE(hero->SetAnimation("fly", WrapMode::Once, Fade::False, 0));
  EXPECT_EQ(anim->CurAnimState(), nullptr);
  EXPECT_EQ(hero->GetCurrentAnimationName(), "");
}

TEST_F(AnimManagerTest, CallbacksRunOnceTheClipHasStoppedAndLoopRecordsStay) {
  auto hero = Hero(1);
  ASSERT_TRUE(Run(R"(
    once = hero:RegisterAnimCallback("idle", mark("once"), AnimCBMode.AnimCBOnce, AnimCBTime.AnimEnd)
    loop = hero:RegisterAnimCallback("idle", mark("loop"), AnimCBMode.AnimCBLoop, 0.5)
    gone = hero:RegisterAnimCallback("idle", mark("gone"), AnimCBMode.AnimCBOnce, 0, false)
    assert(hero:UnRegisterAnimCallback(gone))
    assert(hero:RegisterAnimCallback("fly", mark("x"), AnimCBMode.AnimCBOnce, 1) == nil)
    assert(hero:RegisterAnimCallback("", mark("x"), AnimCBMode.AnimCBOnce, 1) == nil)
    assert(hero:RegisterAnimCallback("idle", nil, AnimCBMode.AnimCBOnce, 1) == nil)
    assert(hero:SetAnimation("idle", host.WrapMode.Once, EAnimCrossFadeType.False, 0))
  )"));
  int frames = 0;
  while (AnimOf(hero)->isPlaying() && frames < 100) {
    EXPECT_EQ(Log(), "") << "frame " << frames;  // nothing while the clip plays
    Frame();
    ++frames;
  }
  EXPECT_GT(frames, 20);
  // The last registration first, in the first frame the clip is stopped.
  EXPECT_EQ(Log(), "loop,once");
  const auto* list = hero->GetAnimManager()->CallbacksOf("idle");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_FLOAT_EQ(list->front()->anim_time, 0.5f);
  Frames(3);
  EXPECT_EQ(Log(), "loop,once");  // run once per play

  ASSERT_TRUE(Run("hero:SetAnimation('idle', host.WrapMode.Once, EAnimCrossFadeType.False, 0)"));
  ASSERT_TRUE(FramesWhilePlaying(hero));
  Frame();
  EXPECT_EQ(Log(), "loop,once,loop");
}

TEST_F(AnimManagerTest, KeysAreUniqueOverModelsAndTheTimeMapsToAFraction) {
  auto a = Hero(1, "a");
  auto b = Hero(2, "b");
  const int before = ModelData::AnimEventId;
  auto fn = [&] {
    EXPECT_TRUE(Run("fn = function() end"));
    lua_getglobal(L_, "fn");
    auto f = host::lua::FunctionRef::FromStack(L_, -1);
    lua_pop(L_, 1);
    return f;
  };
  const auto k1 =
      a->RegisterAnimCallback("idle", fn(), AnimCBMode::AnimCBOnce, AnimCBTime::AnimEnd);
  const auto k2 =
      b->RegisterAnimCallback("idle", fn(), AnimCBMode::AnimCBOnce, AnimCBTime::AnimStart);
  ASSERT_TRUE(k1 && k2);
  EXPECT_EQ(*k1, "idle#" + std::to_string(before + 1));
  EXPECT_EQ(*k2, "idle#" + std::to_string(before + 2));
  EXPECT_FLOAT_EQ(a->GetAnimManager()->CallbacksOf("idle")->front()->anim_time, 1.0f);
  EXPECT_FLOAT_EQ(b->GetAnimManager()->CallbacksOf("idle")->front()->anim_time, 0.0f);

  // An out-of-range time registers nothing and leaves the counter; a refusal by the manager
  // still advances it.
  EXPECT_FALSE(
      a->RegisterAnimCallback("idle", fn(), AnimCBMode::AnimCBOnce, static_cast<AnimCBTime>(5)));
  EXPECT_EQ(ModelData::AnimEventId, before + 2);
  EXPECT_FALSE(a->RegisterAnimCallback("fly", fn(), AnimCBMode::AnimCBOnce, AnimCBTime::AnimEnd));
  EXPECT_EQ(ModelData::AnimEventId, before + 3);

  // A model without its real object refuses with the warning.
  auto waiting = Create(3, EntityType::MainRole, SkinEnv::Hero());
  EXPECT_FALSE(waiting->RegisterAnimCallback("idle", fn(), AnimCBMode::AnimCBOnce, 1.0f));
  EXPECT_FALSE(waiting->UnRegisterAnimCallback(*k1));
  EXPECT_EQ(Logged("RegisterAnimCallback: Invalid InstanceObj, sceneKey = 3, " +
                   waiting->GetVisualInfo()),
            1);
  EXPECT_EQ(ModelData::AnimEventId, before + 3);
}

TEST_F(AnimManagerTest, ACallbackStartingAClipEndsTheWalkAndTheRestWaitsForTheNextStop) {
  auto hero = Hero(1);
  ASSERT_TRUE(Run(R"(
    hero:RegisterAnimCallback("idle", mark("first"), AnimCBMode.AnimCBOnce, AnimCBTime.AnimEnd)
    hero:RegisterAnimCallback("idle", function()
      log[#log + 1] = "second"
      hero:SetAnimation("run", host.WrapMode.Once, EAnimCrossFadeType.False, 0)
    end, AnimCBMode.AnimCBOnce, AnimCBTime.AnimEnd)
    hero:SetAnimation("idle", host.WrapMode.Once, EAnimCrossFadeType.False, 0)
  )"));
  for (int i = 0; i < 100 && Log().empty(); ++i) Frame();
  EXPECT_EQ(Log(), "second");
  EXPECT_EQ(hero->GetCurrentAnimationName(), "run");
  ASSERT_TRUE(FramesWhilePlaying(hero));
  Frame();
  EXPECT_EQ(Log(), "second");  // the rest belongs to idle's next stop
  ASSERT_TRUE(Run("hero:SetAnimation('idle', host.WrapMode.Once, EAnimCrossFadeType.False, 0)"));
  ASSERT_TRUE(FramesWhilePlaying(hero));
  EXPECT_EQ(Log(), "second,first");
}

TEST_F(AnimManagerTest, TheBornClipPlaysOnceAtTheInstallation) {
  auto hero = Create(1, EntityType::MainRole, SkinEnv::Hero());
  hero->SetBornAnimName("run");
  ASSERT_TRUE(FramesUntilCreated(hero));
  EXPECT_TRUE(hero->IsInAnimationPlayingState("run"));
  EXPECT_EQ(hero->GetAnimManager()->CurAnimData().AnimWrapMode, WrapMode::Once);
  EXPECT_EQ(hero->GetBornAnimName(), "");
  ASSERT_TRUE(FramesWhilePlaying(hero));
  EXPECT_EQ(hero->GetCurrentAnimationName(), "");
}

TEST_F(AnimManagerTest, ACallbackDestroyingItsModelStopsTheWalkSafely) {
  auto hero = Hero(1);
  ASSERT_TRUE(Run(R"(
    hero:RegisterAnimCallback("idle", mark("never"), AnimCBMode.AnimCBOnce, AnimCBTime.AnimEnd)
    hero:RegisterAnimCallback("idle", function()
      log[#log + 1] = "destroy"
      hero:Destroy(false)
    end, AnimCBMode.AnimCBLoop, AnimCBTime.AnimEnd)
    hero:SetAnimation("idle", host.WrapMode.Once, EAnimCrossFadeType.False, 0)
  )"));
  const int idle = AnimCBObject::mPool().IdleObjCount();
  for (int i = 0; i < 100 && manager_->GetModelData(1); ++i) Frame();
  EXPECT_EQ(manager_->GetModelData(1), nullptr);
  EXPECT_EQ(Log(), "destroy");
  EXPECT_EQ(hero->GetAnimManager()->CallbacksOf("idle"), nullptr);
  EXPECT_EQ(AnimCBObject::mPool().IdleObjCount(), idle + 2);  // both records went back
  Frames(3);
  EXPECT_EQ(Log(), "destroy");
}

// The bare player places a clip event at a fraction of the clip; the receiving component calls a
// once record once and warns for a record without a function.
TEST_F(AnimManagerTest, AClipEventAtAFractionCallsItsOnceRecordOnce) {
  auto obj = host::SceneObject::Create("bare");
  auto anim = obj->AddComponent<host::Animation>();
  auto receiver = obj->AddComponent<AnimationCallback>();
  AnimationBase player;
  player.Init(anim);
  ASSERT_TRUE(player.AddClip(host::AnimationClip::Create("hit", 1), "hit"));
  EXPECT_FALSE(player.AddClip(host::AnimationClip::Create("x", 1), ""));
  EXPECT_FLOAT_EQ(player.GetAnimateTime("hit"), 1);

  ASSERT_TRUE(Run("fn = mark('hit')"));
  lua_getglobal(L_, "fn");
  auto record = std::make_shared<AnimCBObject>();
  record->anim_name = "hit";
  record->anim_time = 0.5f;
  record->anim_mode = AnimCBMode::AnimCBOnce;
  record->key = "hit#k";
  record->lua_callback = host::lua::FunctionRef::FromStack(L_, -1);
  lua_pop(L_, 1);
  EXPECT_EQ(player.AddEvent(*record), "hit#k");
  ASSERT_EQ(anim->GetClip("hit")->events().size(), 1u);
  EXPECT_FLOAT_EQ(anim->GetClip("hit")->events()[0].time, 0.5f);
  receiver->AddCallback(record->key, record);

  AnimationData once;
  once.AnimationName = "hit";
  once.AnimationSpeed = 1;
  once.AnimationBrk = true;
  once.AnimWrapMode = WrapMode::Once;
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(player.PlayAnimation(once));
    for (int i = 0; i < 60 && player.IsPalying(); ++i) host::Host::Frame(0.033);
    EXPECT_FALSE(player.IsPalying());
  }
  EXPECT_EQ(Log(), "hit");  // the once record went to none after its first call

  auto silent = std::make_shared<AnimCBObject>();
  silent->anim_mode = AnimCBMode::AnimCBLoop;
  receiver->AddCallback("silent", silent);
  receiver->AnimationClipCallback("silent");
  EXPECT_EQ(Logged("AnimationCallBack Failed! Lua Callback is Null. key = silent"), 1);
  receiver->ClearAllCallback();
  EXPECT_FALSE(receiver->ContainCallback("hit#k"));
  EXPECT_FALSE(record->lua_callback);
}

}  // namespace
}  // namespace orv
