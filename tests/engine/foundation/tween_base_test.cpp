/*
 * Tests what tween components share, using the position tween as the concrete case: how Refresh
 * turns the fields into a tween, how the controls act on it, and how Lua callbacks are held and
 * released. Refresh reads the fields at the time of the call, so the tests set them first. Tweens
 * run in the default manager and move as frames are stepped.
 */
#include "engine/foundation/tween_base.h"

#include <map>

#include "engine/foundation/tween_position.h"
#include "host/scene/scene_object.h"
#include "host/tween/transform_tweens.h"
#include "log_capture.h"
#include "tween_lua_fixture.h"

namespace orv {
namespace {

namespace tw = host::tween;
using host::SceneObject;

// Leaves a component ready to run: one second to x = 10, playing as soon as Refresh builds the
// tween.
class TweenBaseTest : public test::TweenLuaTest {
 protected:
  void SetUp() override {
    TweenLuaTest::SetUp();
    go = SceneObject::Create("mover");
    comp = go->AddComponent<TweenPosition>();
    comp->target = go->transform();
    comp->to = {10, 0, 0};
    comp->duration = 1;
    comp->autoPlay = true;
  }
  // Registry slots that hold `fn` (the Lua function in global `name`).
  int SlotOf(const char* name) {
    host::lua::StackGuard guard(L());
    lua_getglobal(L(), name);
    int found = -1;
    // A nil key starts the walk. During it the stack holds the function, then the key, then the
    // value, hence -3 for the function below.
    lua_pushnil(L());
    while (lua_next(L(), LUA_REGISTRYINDEX) != 0) {
      // Callback references sit under number keys; the type test passes over the registry's named
      // entries.
      if (lua_type(L(), -2) == LUA_TNUMBER && lua_rawequal(L(), -1, -3)) {
        found = static_cast<int>(lua_tointeger(L(), -2));
      }
      // Removes the value but keeps the key, which lua_next needs to find the following entry.
      lua_pop(L(), 1);
    }
    lua_pop(L(), 1);
    return found;
  }

  std::shared_ptr<SceneObject> go;
  std::shared_ptr<TweenPosition> comp;
};

TEST_F(TweenBaseTest, IdPriority) {
  auto other = SceneObject::Create("id object");
  struct Case {
    int int_id;
    const char* str_id;
    bool obj_id;
    tw::TweenId want;
  };
  // An intID other than -1 wins, then strID, then objID, and with none of them the tween has no
  // id. The last row shows that 0 is a real id, not a missing one.
  const Case cases[] = {
      {5, "named", true, tw::TweenId(5)},
      {-1, "named", true, tw::TweenId("named")},
      {-1, "", true, tw::TweenId(tw::RefOf(other))},
      {-1, "", false, tw::TweenId()},
      {0, "", false, tw::TweenId(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.int_id << " '" << c.str_id << "' " << c.obj_id);
    comp->intID = c.int_id;
    comp->strID = c.str_id;
    comp->objID = c.obj_id ? other : nullptr;
    auto t = comp->Refresh();
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->Id() == c.want);
  }
}

TEST_F(TweenBaseTest, TwoRefreshesLeaveTwoTweensAndKillStopsTheSecond) {
  auto first = comp->Refresh();
  auto second = comp->Refresh();
  EXPECT_NE(first, second);
  // The component remembers just its latest tween. Refresh does not kill the earlier one, which
  // Kill can then no longer reach.
  EXPECT_EQ(comp->tween, second);
  EXPECT_EQ(tw::TweenManager::Default().Count(), 2);
  comp->Kill();
  EXPECT_TRUE(first->IsActive());
  EXPECT_FALSE(second->IsActive());
  EXPECT_EQ(tw::TweenManager::Default().Count(), 1);
}

TEST_F(TweenBaseTest, AutoPlayOffBuildsPausedAndAppliesTheFields) {
  comp->autoPlay = false;
  comp->delay = 0.5f;
  comp->loops = 3;
  comp->ease = 5;  // in quad
  auto t = comp->Refresh();
  EXPECT_FALSE(t->IsPlaying());
  EXPECT_EQ(t->Delay(), 0.5f);
  EXPECT_EQ(t->Loops(), 3);
  EXPECT_EQ(t->GetEase(), tw::Ease::InQuad);
  Frames(2, 0.5);
  // A second of frames has passed, but a paused tween uses up neither its delay nor its duration.
  EXPECT_EQ(go->transform()->localPosition(), host::Vector3(0, 0, 0));
  comp->Play();
  Frames(2, 0.5);  // the delay, then half a loop of in-quad
  // Halfway through, in-quad gives 0.5 * 0.5 = 0.25 of the way to 10, which is 2.5.
  EXPECT_NEAR(go->transform()->localPosition().x, 2.5f, 1e-4);
}

TEST_F(TweenBaseTest, ControlsWithoutATweenDoNothingAndRegisterWarns) {
  test::LogCapture log;
  comp->Kill(true);
  comp->Pause();
  comp->Play();
  comp->Rewind();
  comp->Restart(false, 2);
  EXPECT_FALSE(comp->Check());
  EXPECT_EQ(comp->InitlizeRegister(), nullptr);
  // The single warning comes from InitlizeRegister; the controls above are silent without a tween.
  EXPECT_EQ(log.Count("tween is nill, please check param!"), 1);
}

TEST_F(TweenBaseTest, DestroyReleasesTheEightReferencesInOrderWithoutCallingLua) {
  SetGlobal("comp", comp);
  const char* kOrder[] = {"OnStarted",  "OnPlayed",        "OnKilled",  "OnPauseed",
                          "OnRewinded", "OnStepCompleted", "OnUpdated", "OnFinished"};
  std::string script = "calls = 0\n";
  // Each function is also kept in a global of the same name. It therefore outlives its release,
  // and SlotOf can still look for it in the registry afterwards.
  for (const char* field : kOrder) {
    script += std::string(field) + " = function() calls = calls + 1 end\n";
    script += std::string("comp.") + field + " = " + field + "\n";
  }
  ASSERT_EQ(Run(script + "comp.autoPlay = true; comp:Refresh()"), "");
  host::Host::Frame(0.25);
  // The frame may have run some callbacks, so the counter starts again to catch calls made by the
  // destruction alone.
  ASSERT_EQ(Run("calls = 0"), "");
  std::vector<int> slots;
  for (const char* field : kOrder) {
    slots.push_back(SlotOf(field));
    ASSERT_GT(slots.back(), 0) << field;
  }

  host::Object::DestroyImmediate(comp);
  EXPECT_EQ(Number("calls"), 0);
  EXPECT_FALSE(comp->tween);
  for (const char* field : kOrder) EXPECT_EQ(SlotOf(field), -1) << field;
  // The registry's free list is last-in first-out: new references reuse the slots in reverse
  // release order, which shows the release order.
  for (auto it = slots.rbegin(); it != slots.rend(); ++it) {
    // The reference must be to something other than nil, because luaL_ref gives nil a fixed answer
    // and takes no slot.
    lua_newtable(L());
    const int ref = luaL_ref(L(), LUA_REGISTRYINDEX);
    EXPECT_EQ(ref, *it);
  }
  EXPECT_EQ(tw::TweenManager::Default().Count(), 0);
}

TEST_F(TweenBaseTest, CallbacksReachLuaAndAReleasedOneIsSkipped) {
  SetGlobal("comp", comp);
  ASSERT_EQ(Run(R"(
    seen = {}
    comp.OnStarted = function() seen[#seen + 1] = 'start' end
    comp.OnStepCompleted = function() seen[#seen + 1] = 'step' end
    comp.OnFinished = function() seen[#seen + 1] = 'done' end
    comp.loops = 2
    comp:Refresh()
  )"),
            "");
  // One and a half seconds of two one-second loops: the first step is complete, the end not yet
  // reached.
  Frames(3, 0.5);
  ASSERT_EQ(Run("assert(table.concat(seen, ',') == 'start,step', table.concat(seen, ','))"), "");
  // Released before the tween ends, so the second step is still reported but done must not appear.
  comp->OnFinished.Release();
  Frames(2, 0.5);
  EXPECT_EQ(Run("assert(table.concat(seen, ',') == 'start,step,step', table.concat(seen, ','))"),
            "");
}

}  // namespace
}  // namespace orv
