// A model's attached effects: the list each type goes to, the refusals, the per-frame update with
// the play-once records released in the frame they time out, the clip change, hiding with the
// renderer, destruction, and the whole surface as the scripts reach it.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/effects/c_attached_fx_manager.h"
#include "engine/models/model_data.h"
#include "engine/platform/stat_helper.h"
#include "host/lua/stack.h"
#include "host/lua/stack_guard.h"
#include "host/render/mesh.h"
#include "tests/engine/effects/fx_env.h"
#include "tests/engine/resources/lua_res_env.h"
#include "tests/support/lua_test_state.h"

namespace orv {
namespace {

using host::Vector3;
using Type = TAttachedFxType;

// A created model at (10, 0, 0) with one mesh renderer and a bone "hand".
class ModelAttachedFxTest : public test::FxEnv {
 protected:
  void SetUp() override {
    FxEnv::SetUp();
    ServeEffect("fx/hit", 1);
    fx_->PreLoadCommonFxTemplate("fx/hit", {}, FxWeight::DestroyOnLoad);
    // Loaded before the model exists, so each effect the tests attach is a real one at once and
    // not a placeholder.
    LoadTemplate("fx/hit");
    model_ = std::make_shared<ModelData>();
    model_->SetPosition(Vector3(10, 0, 0));
    auto obj = host::SceneObject::Create("model");
    obj->AddComponent<host::MeshRenderer>();
    auto hand = host::SceneObject::Create("hand");
    hand->transform()->SetParent(obj->transform(), false);
    model_->InstallObject(obj);
  }
  static std::shared_ptr<AttachFxBuildInfo> Info(Type type,
                                                 TStickMode mode = TStickMode::FollowNoRotation) {
    auto info = std::make_shared<AttachFxBuildInfo>();
    info->PSName = "fx/hit";
    info->FxType = type;
    info->HideFxStrategy = FxHideStrategy::NotHide;
    // Sticks to the hand, which sits at the model's own origin, one unit up: with the model at (0,
    // 0, 4) the effect stands at (0, 1, 4).
    info->StickMode->Set(mode, "hand", Vector3(0, 1, 0));
    return info;
  }
  // The record was cleared and is idle in the pool again.
  static bool Released(const std::shared_ptr<AttachedFX>& fx) {
    // Both halves are needed: an empty FX alone would not show that the record was given back to
    // the pool.
    return !fx->FX &&
           CAttachedFxManager::Instance().mAttachedFxPool.CheckIdleObjectState(fx->GetHashCode());
  }
  void Step(double dt = 0.033) {
    Frame(dt);
    model_->Update();
  }

  std::shared_ptr<ModelData> model_;
};

TEST_F(ModelAttachedFxTest, FilesEachTypeInItsList) {
  struct Case {
    Type type;
    // A reference to the model's live list, so back() shows the record attached after the table
    // was built.
    const ModelData::FxList& list;
  };
  const Case cases[] = {{Type::AnimFx, model_->GetCurrentAnimList()},
                        {Type::StaticFx, model_->GetStaticFxList()},
                        {Type::PlayOnceFx, model_->GetPlayOnceFxList()},
                        {Type::None, model_->GetStaticFxList()},
                        // Unknown: warned about and kept with the static ones, so it is released.
                        {static_cast<Type>(7), model_->GetStaticFxList()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    auto fx = model_->AttachFx(Info(c.type));
    ASSERT_TRUE(fx);
    EXPECT_EQ(c.list.back(), fx);
  }
  // One animation record, one play-once record and three static ones, which shows that no record
  // was filed twice.
  EXPECT_EQ(model_->GetCurrentAnimList().size() + model_->GetPlayOnceFxList().size() +
                model_->GetStaticFxList().size(),
            5u);
  // None goes to the static list without a warning; only the value 7 is reported.
  EXPECT_EQ(Logged("Unknown FxType to Attach, fxName=fx/hit"), 1);

  // The static remover finds its record by identity, from the end.
  auto none = model_->GetStaticFxList()[1];
  // The static list keeps the order of attaching: StaticFx, None, then the unknown type at index
  // 2.
  auto unknown = model_->GetStaticFxList()[2];
  EXPECT_TRUE(model_->RemoveStaticFx(none));
  EXPECT_TRUE(Released(none));
  EXPECT_FALSE(model_->RemoveStaticFx(nullptr));
  EXPECT_FALSE(model_->RemoveStaticFx(model_->GetCurrentAnimList()[0]));
  EXPECT_EQ(model_->GetStaticFxList().size(), 2u);
  model_->RemoveAllAttachedFX();
  EXPECT_TRUE(Released(unknown));
  EXPECT_TRUE(model_->GetCurrentAnimList().empty());
  EXPECT_TRUE(model_->GetPlayOnceFxList().empty());
  EXPECT_TRUE(model_->GetStaticFxList().empty());
}

TEST_F(ModelAttachedFxTest, RefusesWithoutANameUnderTheHideAllSwitchAndGivesBackAFailedBuild) {
  EXPECT_FALSE(model_->AttachFx(nullptr));
  auto unnamed = Info(Type::StaticFx);
  unnamed->PSName.clear();
  EXPECT_FALSE(model_->AttachFx(unnamed));
  StatHelper::Instance().SetHideAllEffect(true);
  EXPECT_FALSE(model_->AttachFx(Info(Type::StaticFx)));
  // The switch is global, so it goes off again before the next check, which must fail for its
  // stick mode and not for the switch.
  StatHelper::Instance().SetHideAllEffect(false);
  auto& pool = CAttachedFxManager::Instance().mAttachedFxPool;
  const int idle = pool.IdleObjCount();
  // The record has already been taken from the pool when the build fails on the stick mode, so the
  // refusal must also put it back.
  EXPECT_FALSE(model_->AttachFx(Info(Type::StaticFx, TStickMode::Unknown)));
  // The failed record went back (the pool hands out new records only, so idle ones add up).
  EXPECT_EQ(pool.IdleObjCount(), idle + 1);
  EXPECT_TRUE(model_->GetStaticFxList().empty());
}

TEST_F(ModelAttachedFxTest, APlayOnceEffectLeavesInTheFrameItTimesOutAfterThatFramesUpdate) {
  auto once = model_->AttachFx(Info(Type::PlayOnceFx));
  auto loop = model_->AttachFx(Info(Type::StaticFx));
  ASSERT_TRUE(once && loop);
  // Read while the record still has its effect; the release clears FX.
  const float life = once->FX->LifeTime();
  // The effect's object outlives the record's hold on it.
  const auto effect = once->FX->InstanceObject();
  Step();  // started
  ASSERT_TRUE(once->mIsPlaying);
  // Ends about 0.1 short of the life time, and the 0.2 step further on passes it, so the release
  // falls in that later step.
  Step(life - 0.1);
  EXPECT_EQ(model_->GetPlayOnceFxList().size(), 1u);
  // The model moves; the frame that ends the effect still carries it along, then releases it.
  model_->SetPosition(Vector3(0, 0, 4));
  Step(0.2);
  EXPECT_TRUE(model_->GetPlayOnceFxList().empty());
  EXPECT_TRUE(Released(once));
  // The effect stood at (10, 1, 0) before the model moved. Had the release come before the follow
  // step of the same update, the effect would not have been carried along to (0, 1, 4).
  EXPECT_EQ(effect->transform()->position(), Vector3(0, 1, 4));
  EXPECT_EQ(model_->GetStaticFxList().size(), 1u);
  EXPECT_EQ(loop->FX->GetTransform()->position(), Vector3(0, 1, 4));
}

TEST_F(ModelAttachedFxTest, AClipChangeRemovesOnlyTheCurrentAnimationEffects) {
  auto anim = model_->AttachFx(Info(Type::AnimFx));
  model_->AttachFx(Info(Type::StaticFx));
  model_->AttachFx(Info(Type::PlayOnceFx));
  model_->GetAnimManager()->OnInit(model_.get());
  // The fixture's model has no animation component with such a clip, and the effects tied to the
  // current animation are removed all the same.
  model_->SetAnimation("run", host::WrapMode::Loop, EAnimCrossFadeType::False, 0);
  EXPECT_TRUE(model_->GetCurrentAnimList().empty());
  EXPECT_TRUE(Released(anim));
  EXPECT_EQ(model_->GetStaticFxList().size(), 1u);
  EXPECT_EQ(model_->GetPlayOnceFxList().size(), 1u);
}

TEST_F(ModelAttachedFxTest, HidingTheRendererHidesTheEffectsAndDestroyReleasesThemAll) {
  // The list holds its own references to the three records, so they can still be asked after
  // Destroy has emptied the model.
  auto fxs = {model_->AttachFx(Info(Type::AnimFx)), model_->AttachFx(Info(Type::StaticFx)),
              model_->AttachFx(Info(Type::PlayOnceFx))};
  // Hidden before the first step, so none of the three has started yet and the step shows that
  // hiding holds the start back.
  model_->SetHideObject(true);
  for (const auto& fx : fxs) EXPECT_TRUE(fx->mIsHided);
  Step();
  for (const auto& fx : fxs) EXPECT_FALSE(fx->mIsPlaying);  // a hidden record does not start
  model_->SetHideObject(false);
  for (const auto& fx : fxs) EXPECT_FALSE(fx->mIsHided);
  model_->Destroy(false);
  for (const auto& fx : fxs) EXPECT_TRUE(Released(fx));
}

class ModelAttachmentsLuaTest : public ModelAttachedFxTest {
 protected:
  void SetUp() override {
    ModelAttachedFxTest::SetUp();
    test::RegisterBindingList(lua_.L());
  }
  void Global(const char* name, const std::shared_ptr<ModelData>& m) {
    // lua_setglobal pops the pushed value, so the stack is left as it was. The script works on the
    // very model the test holds, which lets the test check it afterwards.
    host::lua::Push(lua_.L(), m);
    lua_setglobal(lua_.L(), name);
  }
  test::LuaTestState lua_;
};

TEST_F(ModelAttachmentsLuaTest, ScriptsAttachEffectsRideMountsAndBindModels) {
  host::lua::StackGuard guard(lua_.L());
  auto mount = std::make_shared<ModelData>();
  auto mountObj = host::SceneObject::Create("mount");
  for (const char* bone : {"Ride", "Saddle"})
    host::SceneObject::Create(bone)->transform()->SetParent(mountObj->transform(), false);
  mount->InstallObject(mountObj);
  auto weapon = std::make_shared<ModelData>();
  weapon->InstallObject(host::SceneObject::Create("weapon"));
  Global("model", model_);
  Global("mount", mount);
  Global("weapon", weapon);
  // A record can be removed only once, so the second RemoveStaticFx is false. An empty bone name
  // is refused by the three-argument BindMount but accepted together with a fourth argument, and
  // then the model sits on Ride. While the two are bound, moving the model moves the mount:
  // SetPosition(1, 0, 2) leaves the mount at x 2 and z 1, so the first number lands on z and the
  // third on x.
  lua_.Run(R"(
    local info = AttachFxBuildInfo.New()
    info.PSName = "fx/hit"
    info.FxType = TAttachedFxType.None
    info.HideFxStrategy = FxHideStrategy.NotHide
    info.StickMode:Set(TStickMode.Spawn, "", Vector3.New(0, 1, 0))
    local fx = model:AttachFx(info)
    assert(fx ~= nil and fx:GetScenode() ~= nil)
    model:HideAllAttachedFx(true)
    assert(fx.mIsHided)
    assert(model:RemoveStaticFx(fx) and not model:RemoveStaticFx(fx))
    info.FxType = TAttachedFxType.AnimFx
    assert(model:AttachFx(info) ~= nil)
    model:RemoveAnimFx()
    model:RemoveAllAttachedFX()

    assert(model:BindMount(mount, Vector3.New(0, 0, 0)))
    assert(model:BindMount(mount, Vector3.New(0, 0, 0), "Saddle"))
    assert(not model:BindMount(mount, Vector3.New(0, 0, 0), ""))
    assert(model:BindMount(mount, Vector3.New(0, 0, 0), "", 5))
    assert(model:GetTransform().parent.name == "Ride")
    model:SetPosition(1, 0, 2)
    local p = mount:GetPosition()
    assert(p.x == 2 and p.z == 1)
    model:UnBindMount()
    assert(model:GetTransform().parent == nil)

    local stick = FxStickMode.New()
    stick:Set(TStickMode.UserBone, "hand", Vector3.New(0, 0, 1))
    assert(weapon:BindModel(stick, model))
    assert(weapon:GetTransform().parent.name == "hand")
    weapon:UnBindModel()
    local thing = host.SceneObject.New("thing")
    assert(model:AttachObject(stick, thing))
    assert(thing.transform.parent.name == "hand")
    assert(not model:AttachObject(stick, nil))
  )");
  // The 5 came in with the last BindMount and is still there after UnBindMount.
  EXPECT_EQ(model_->GetMountOffsetSpeed(), 5);
}

}  // namespace
}  // namespace orv
