/*
 * Tests a chain of point effects set on a model's bones and joined by lines. Opening the chain
 * gives each bone found a point whose effect depends on its index and the level, and each point
 * after the first a line effect. Raising the level swaps effects and fires a burst at each newly
 * lit point. The templates are loaded before a chain opens, so points show their effects at once,
 * while the lines get their renderers in a later step; the tests therefore step before they read
 * positions.
 */
#include "engine/models/gen_gu_light_fx.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/effects/c_attached_fx_manager.h"
#include "engine/models/model_data.h"
#include "host/lua/stack.h"
#include "host/lua/stack_guard.h"
#include "tests/engine/effects/fx_env.h"
#include "tests/engine/resources/lua_res_env.h"
#include "tests/support/lua_test_state.h"

namespace orv {
namespace {

using host::Vector3;
using State = GenguPointState;

// A created model whose object has five bones b0..b4, bone i at (i, i, 0); the point effects
// "fx/off", "fx/next", "fx/on", the burst "fx/burst", the line "fx/line" (a line renderer on its
// root) and "fx/noline" (none), all loaded.
class GenGuLightFxTest : public test::FxEnv {
 protected:
  void SetUp() override {
    FxEnv::SetUp();
    for (const char* name : {"fx/off", "fx/next", "fx/on", "fx/burst"}) ServeEffect(name, 1);
    ServeEffect("fx/line",
                {{"name", "line"}, {"components", {{{"type", "LineRenderer"}}}}, {"children", {}}});
    ServeEffect("fx/noline", 0);
    for (const char* name : {"fx/off", "fx/next", "fx/on", "fx/burst", "fx/line", "fx/noline"}) {
      fx_->PreLoadCommonFxTemplate(name, {}, FxWeight::DestroyOnLoad);
      LoadTemplate(name);
    }
    model_ = std::make_shared<ModelData>();
    auto obj = host::SceneObject::Create("model");
    for (int i = 0; i < 5; ++i) {
      auto bone = host::SceneObject::Create("b" + std::to_string(i));
      bone->transform()->SetParent(obj->transform(), false);
      bone->transform()->SetLocalPosition(Vector3(i, i, 0));
    }
    model_->InstallObject(obj);
  }
  void Open(int level, int maxLevel = 5, const std::string& bones = "b0#b1#b2#b3#b4",
            const std::string& line = "fx/line") {
    model_->OpenGenGuSystem(bones, "fx/off", "fx/on", "fx/next", "fx/burst", line, 0.25f, level,
                            maxLevel);
  }
  GenGuLightFx& Lights() { return *model_->GetGenGuComponent(); }
  // The frame runs before the model's update, so objects delivered in the frame are there when the
  // update looks for them.
  void Step() {
    Frame();
    model_->Update();
  }
  // Each point's state and the effect it shows, by index ("-" for no point).
  std::string Looks() {
    // Six indexes are read though the longest bone list has five names, so a point too many would
    // show in the last place. At level 2 of 5, points 0 and 1 are lit (2), point 2 is readied (1),
    // points 3 and 4 are off (0), and the string ends in a dash.
    std::string s;
    for (int i = 0; i < 6; ++i) {
      auto it = Lights().GenguDic.find(i);
      if (it == Lights().GenguDic.end()) {
        s += "- ";
        continue;
      }
      const auto& p = it->second;
      s += std::to_string(static_cast<int>(p.state)) + ":" +
           (p.fx && p.fx->FX ? p.fx->FX->PSName() : "none") + " ";
    }
    return s;
  }
  // Counts the bursts still held in the play-once list. A burst leaves that list when it times
  // out, so the totals add up over several lightenings only because no step runs between them.
  int Bursts() const {
    int n = 0;
    for (const auto& fx : model_->GetPlayOnceFxList())
      n += fx->FX && fx->FX->PSName() == "fx/burst";
    return n;
  }
  static Vector3 Bone(int i) { return Vector3(i, i, 0); }

  std::shared_ptr<ModelData> model_;
};

TEST_F(GenGuLightFxTest, BuildsAPointPerBoneByLevelAndJoinsReachedPoints) {
  Open(2);
  EXPECT_EQ(Looks(), "2:fx/on 2:fx/on 1:fx/next 0:fx/off 0:fx/off - ");
  for (int i = 0; i < 5; ++i) {
    const auto& p = Lights().GenguDic.at(i);
    EXPECT_FLOAT_EQ(p.fx->mPlayDelay, i * 0.1f) << i;
    EXPECT_EQ(p.fx->FX->GetTransform()->parent(), p.transform) << i;
  }
  EXPECT_EQ(Lights().BoneIndexDic.size(), 4u);
  // Point 0 has none before it to be joined to, so five bones make four lines, all still without a
  // renderer here.
  EXPECT_EQ(Lights().m_unInitLineder, 4);
  Step();  // the lines' objects arrive
  EXPECT_EQ(Lights().m_unInitLineder, 0);
  Step();
  for (int k = 1; k < 5; ++k) {
    SCOPED_TRACE(k);
    const auto& line = Lights().GenguDic.at(k).lineRender;
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->useWorldSpace());
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_FLOAT_EQ(line->startWidth(), 0.25f);
    EXPECT_FLOAT_EQ(line->endWidth(), 0.25f);
    // Only reached points are joined: bone k to bone k - 1.
    EXPECT_EQ(line->GetPosition(0), k <= 2 ? Bone(k) : Vector3());
    EXPECT_EQ(line->GetPosition(1), k <= 2 ? Bone(k - 1) : Vector3());
  }
}

TEST_F(GenGuLightFxTest, LighteningBurstsEachNewlyLitPointAndReadiesTheNext) {
  Open(0);
  const auto first = Lights().GenguDic.at(0).fx;
  Lights().LightenByLevel(2);
  EXPECT_EQ(Looks(), "2:fx/on 2:fx/on 1:fx/next 0:fx/off 0:fx/off - ");
  EXPECT_EQ(Bursts(), 2);
  EXPECT_EQ(Lights().m_currentLevel, 2);
  // The replaced effects left the model's lists: 5 points and 4 lines are all it keeps.
  EXPECT_EQ(model_->GetStaticFxList().size(), 9u);
  EXPECT_FALSE(first->FX);

  Lights().LightenByLevel(1);
  EXPECT_EQ(Logged("the Lighten level can't less than current level"), 1);
  // Asking for the level already reached changes no point and adds no burst.
  Lights().LightenByLevel(2);
  EXPECT_EQ(Looks(), "2:fx/on 2:fx/on 1:fx/next 0:fx/off 0:fx/off - ");
  EXPECT_EQ(Bursts(), 2);

  Lights().LightenByLevel(5);  // the maximum: nothing left to ready
  EXPECT_EQ(Looks(), "2:fx/on 2:fx/on 2:fx/on 2:fx/on 2:fx/on - ");
  // Points 2, 3 and 4 are newly lit, which adds three bursts to the earlier two.
  EXPECT_EQ(Bursts(), 5);
}

// A second SetArg once failed on the keys it had stored before: it now rebuilds.
TEST_F(GenGuLightFxTest, OpeningAgainRebuildsThePoints) {
  Open(1);
  const auto old = Lights().GenguDic.at(3).fx;
  Open(3);
  EXPECT_EQ(Looks(), "2:fx/on 2:fx/on 2:fx/on 1:fx/next 0:fx/off - ");
  // Five points and four lines again, not eighteen records: the effects of the first chain have
  // left the model.
  EXPECT_EQ(model_->GetStaticFxList().size(), 9u);
  EXPECT_FALSE(old->FX);
  EXPECT_EQ(Lights().m_unInitLineder, 4);
  Step();
  Step();
  EXPECT_EQ(Lights().GenguDic.at(3).lineRender->GetPosition(1), Bone(2));
}

// A bone the model lacks once left a gap that failed every frame and every lightening.
TEST_F(GenGuLightFxTest, AMissingBoneLeavesAGapThatIsPassedOver) {
  // A missing name still uses up its index, so level 4 lights index 3 and readies index 4 although
  // only four points exist.
  Open(4, 6, "b0#b1#nope#b3#b4");
  EXPECT_EQ(Looks(), "2:fx/on 2:fx/on - 2:fx/on 1:fx/next - ");
  Step();
  Step();
  EXPECT_EQ(Lights().GenguDic.at(1).lineRender->GetPosition(1), Bone(0));
  EXPECT_EQ(Lights().GenguDic.at(3).lineRender->GetPosition(0), Vector3());  // no point 2
  EXPECT_EQ(Lights().GenguDic.at(4).lineRender->GetPosition(1), Bone(3));
  Lights().LightenByLevel(6);
  EXPECT_EQ(Looks(), "2:fx/on 2:fx/on - 2:fx/on 2:fx/on - ");
  // Going from level 4 to 6 covers indexes 4 and 5, but there is no bone for 5, so just point 4
  // bursts.
  EXPECT_EQ(Bursts(), 1);
}

TEST_F(GenGuLightFxTest, RefusesMissingModelNamesAndLevels) {
  auto lights = model_->GetInstanceObj()->AddComponent<GenGuLightFx>();
  lights->SetArg(nullptr, "b0", "a", "b", "c", "d", "e", 1, 0, 1);
  EXPECT_EQ(Logged("InitGenGuSystem : The modelData should not be null"), 1);
  struct Case {
    const char* light;
    int level, maxLevel;
  };
  // Each row spoils one argument: an empty burst name, a level below zero, a maximum of zero.
  for (const Case& c : {Case{"", 0, 5}, Case{"fx/burst", -1, 5}, Case{"fx/burst", 0, 0}}) {
    SCOPED_TRACE(c.light);
    lights->SetArg(model_, "b0#b1", "fx/off", "fx/on", "fx/next", c.light, "fx/line", 1, c.level,
                   c.maxLevel);
    EXPECT_TRUE(lights->GenguDic.empty());
  }
  EXPECT_EQ(Logged("InitGenGuSystem : some param is null or invalid， please check it"), 3);
  lights->SetArg(model_, "", "fx/off", "fx/on", "fx/next", "fx/burst", "fx/line", 1, 0, 5);
  EXPECT_EQ(Logged("The BoneNameList string should not be null or empty"), 1);
  EXPECT_EQ(Logged("InitGenGuSystem : The BoneNameList is empty, Init error"), 1);

  auto empty = std::make_shared<ModelData>();
  empty->OpenGenGuSystem("b0", "a", "b", "c", "d", "e", 1, 0, 1);
  EXPECT_EQ(Logged("OpenGenGuSystem: Invalid InstanceObj"), 1);
  EXPECT_FALSE(empty->GetGenGuComponent());
}

TEST_F(GenGuLightFxTest, ALineEffectWithoutALineRendererKeepsTheLinesWaiting) {
  Open(2, 5, "b0#b1#b2", "fx/noline");
  Step();
  Step();
  EXPECT_EQ(Logged("InitLineFx ：Can't find LineRender"), 2);
  // Three bones make two lines, and both stay counted as waiting since no renderer was found for
  // either.
  EXPECT_EQ(Lights().m_unInitLineder, 2);
  EXPECT_FALSE(Lights().GenguDic.at(1).lineRender);
}

TEST_F(GenGuLightFxTest, ScriptsOpenLightenAndCloseTheChain) {
  test::LuaTestState lua;
  test::RegisterBindingList(lua.L());
  host::lua::StackGuard guard(lua.L());
  host::lua::Stack<std::shared_ptr<ModelData>>::Push(lua.L(), model_);
  lua_setglobal(lua.L(), "model");
  lua.Run(R"(
    model:OpenGenGuSystem("b0#b1#b2", "fx/off", "fx/on", "fx/next", "fx/burst", "fx/line", 0.5,
                          0, 3)
    model:LightenByLevel(1)
  )");
  EXPECT_EQ(Looks(), "2:fx/on 1:fx/next 0:fx/off - - - ");
  const auto lights = model_->GetGenGuComponent();
  lua.Run("model:CloseGenGuSystem()");
  EXPECT_FALSE(model_->GetGenGuComponent());
  // Everything attached to the model goes with the chain.
  EXPECT_TRUE(model_->GetStaticFxList().empty());
  EXPECT_TRUE(model_->GetPlayOnceFxList().empty());
  // Destruction takes effect at the end of a frame, so the component is looked at only after one
  // has run.
  Frame();
  EXPECT_FALSE(host::Alive(lights));

  Open(1);  // the model's reset takes the chain away too
  const auto again = model_->GetGenGuComponent();
  ASSERT_TRUE(again);
  EXPECT_NE(again, lights);
  model_->Reset();
  EXPECT_FALSE(model_->GetGenGuComponent());
  // The fixture still holds the model, so an empty link here means the reset cut it, not that the
  // model is gone.
  EXPECT_FALSE(again->modelData.lock());
}

}  // namespace
}  // namespace orv
