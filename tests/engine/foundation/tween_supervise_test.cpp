/*
 * Exercises the TweenSupervise singleton directly and through its Lua binding: rotations, moves,
 * value steps, paths, bulk controls and component creation. Tests hand transforms to Lua as
 * globals and step frames by fixed amounts, so progress can be worked out by hand. The tweens live
 * in the default manager, whose Count shows what a kill left behind. What reached a Lua callback
 * is read back from globals the script sets, and lua_errors tells whether a callback failed.
 */
#include "engine/foundation/tween_supervise.h"

#include <cmath>

#include "engine/foundation/tween_alpha.h"
#include "engine/foundation/tween_position.h"
#include "host/scene/scene_object.h"
#include "host/tween/transform_tweens.h"
#include "host/ui/maskable_graphic.h"
#include "log_capture.h"
#include "tween_lua_fixture.h"

namespace orv {
namespace {

namespace tw = host::tween;
using host::SceneObject;
using host::Vector3;

class TweenSuperviseTest : public test::TweenLuaTest {
 protected:
  TweenSupervise& ts() { return TweenSupervise::Instance(); }
  tw::TweenManager& manager() { return tw::TweenManager::Default(); }
  std::shared_ptr<SceneObject> Child(const std::shared_ptr<SceneObject>& parent, const char* name) {
    auto o = SceneObject::Create(name);
    o->transform()->SetParent(parent->transform());
    return o;
  }
};

// The loading panel's spinner: -360 about z over 1.5 s, linear, endless, beyond 360 degrees.
TEST_F(TweenSuperviseTest, LuaSpinsATransformWithDoLocalRotate) {
  auto circle = SceneObject::Create("circle");
  SetGlobal("circle", circle->transform());
  ASSERT_EQ(Run(R"(
    local ts = TweenSupervise.Instance
    spin = ts:DoLocalRotate(circle, Vector3.New(0, 0, -360), 1.5, 1)
    ts:SetEase(spin, 1)
    ts:SetLoops(spin, -1)
  )"),
            "");
  // The 14 frames make 3.5 s, which is two full turns and a third of the next, so the restart of
  // the loop is covered twice.
  for (int frame = 1; frame <= 14; ++frame) {
    host::Host::Frame(0.25);
    // The time is wrapped to one turn: frame 7 is at 1.75 s, 0.25 s into the second turn, which
    // gives -60 degrees.
    const float angle = -360.0f * std::fmod(frame * 0.25f, 1.5f) / 1.5f;
    const auto want = host::Quaternion::Euler(0, 0, angle);
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1 instead of the components.
    EXPECT_NEAR(std::abs(host::Quaternion::Dot(circle->transform()->localRotation(), want)), 1,
                1e-4)
        << "frame " << frame;
  }
  EXPECT_EQ(Number("spin:IsActive() and 1 or 0"), 1);
  // Hiding the panel kills the spin without completing it.
  ASSERT_EQ(Run("TweenSupervise.Instance:Kill(spin)"), "");
  EXPECT_EQ(manager().Count(), 0);

  // Without a mode the rotation is Fast: -360 is where it already stands, so nothing turns.
  auto other = SceneObject::Create("other");
  SetGlobal("other", other->transform());
  ASSERT_EQ(Run("TweenSupervise.Instance:DoLocalRotate(other, Vector3.New(0, 0, -360), 1)"), "");
  host::Host::Frame(0.5);
  EXPECT_NEAR(
      std::abs(host::Quaternion::Dot(other->transform()->localRotation(), host::Quaternion())), 1,
      1e-5);
}

TEST_F(TweenSuperviseTest, DOKillReachesTheTransformAndItsActiveDescendantsOnly) {
  auto root = SceneObject::Create("root");
  auto active = Child(root, "active");
  auto deep = Child(active, "deep");
  auto hidden = Child(root, "hidden");
  auto under_hidden = Child(hidden, "under_hidden");
  // under_hidden keeps its own active flag; it counts as inactive because its parent is.
  hidden->SetActive(false);
  int completed = 0;
  for (const auto& o : {root, active, deep, hidden, under_hidden}) {
    ts().DoMove(o->transform(), {1, 1, 1}, 1, {})->OnComplete([&] { ++completed; });
  }
  // The empty second argument means no completion, as the count of 0 below shows; passing true
  // further down completes the tweens before they go.
  ts().DOKill(root->transform(), {});
  EXPECT_EQ(manager().Count(), 2);  // hidden and under_hidden keep theirs
  EXPECT_EQ(completed, 0);

  // The transform asked for is always included; below it, activity counts from there.
  ts().DOKill(hidden->transform(), true);
  EXPECT_EQ(manager().Count(), 0);
  EXPECT_EQ(completed, 2);  // completed on the way out
}

TEST_F(TweenSuperviseTest, ControlsReportHowManyTweensTheyTouched) {
  auto a = SceneObject::Create("a");
  auto b = SceneObject::Create("b");
  auto ta = a->transform();
  ts().SetId(ts().DoMove(ta, {1, 0, 0}, 1, {}), 7);
  ts().SetId(ts().DoScale(ta, {2, 2, 2}, 1), 7);
  ts().SetId(ts().DoMove(b->transform(), {1, 0, 0}, 1, {}), std::string("ui"));
  // The id is object a while the tween scales b, so a match by id cannot be confused with a match
  // by target.
  ts().SetId(ts().DoScale(b->transform(), {2, 2, 2}, 1), std::shared_ptr<host::Object>(a));

  struct Case {
    const char* what;
    std::function<int()> op;
    int want;
  };
  // The rows run in order and build on each other. The first four leave all four tweens paused, so
  // "play target a" has two to resume. Completing a's tweens removes them, which leaves b's two,
  // still paused, for the last rows: "pause all" finds nothing to do and "kill all" reports 2.
  const Case cases[] = {
      {"pause id 7", [&] { return ts().TweenerPause(7); }, 2},
      {"pause id 7 again", [&] { return ts().TweenerPause(7); }, 0},
      {"pause text id", [&] { return ts().TweenerPause(std::string("ui")); }, 1},
      {"pause object id", [&] { return ts().TweenerPause(std::shared_ptr<host::Object>(a)); }, 1},
      {"play target a", [&] { return ts().DOPlay(ta); }, 2},
      {"pause target a", [&] { return ts().DOPause(ta); }, 2},
      {"flip target a", [&] { return ts().DOFlip(ta); }, 2},
      {"goto target a", [&] { return ts().DOGoto(ta, 0.5f, true); }, 2},
      {"complete target a", [&] { return ts().DOComplete(ta, {}); }, 2},
      {"complete nothing", [&] { return ts().DOComplete(nullptr, {}); }, 0},
      {"kill id 8", [&] { return ts().TweenerKill(8); }, 0},
      {"pause all", [&] { return ts().TweenerPauseAll(); }, 0},  // all paused already
      {"kill all", [&] { return ts().TweenerkillAll(); }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.op(), c.want);
  }
}

TEST_F(TweenSuperviseTest, ValueStepsGoToLuaAndIntDurationsDropTheirFraction) {
  ASSERT_EQ(Run(R"(
    local ts = TweenSupervise.Instance
    ints = {}
    local t = ts:ShiftyIntervalByInt(0, function(v) ints[#ints + 1] = v end, 10, 1.7)
    ts:SetEase(t, 1)
    vec = nil
    ts:SetEase(ts:ShiftyIntervalByDOVector3ToAxis(Vector3.New(1, 2, 3),
        function(v) vec = v end, 9, 1, 4), 1)
    col = nil
    ts:SetEase(ts:ShiftyIntervalByDOVector3ToAlpha(Color.New(1, 0.5, 0.25, 1),
        function(c) col = c end, 0, 1), 1)
    text = nil
    ts:ShiftyIntervalByString('abc', function(s) text = s end, 'xyz', 1)
    v4 = nil
    ts:SetEase(ts:ShiftyIntervalByDOVector4({x = 0, y = 0, z = 0, w = 0},
        function(v) v4 = v end, {x = 4, y = 8, z = 0, w = 2}, 1), 1)
  )"),
            "");
  // Exactly 1 s passes. With 1.7 s kept as the duration, the int step would have reached only
  // about 10 / 1.7, close to 6.
  Frames(2, 0.5);
  EXPECT_EQ(Number("ints[#ints]"), 10);   // complete after 1 s, not 1.7
  // x and z keep their 1 and 3, which add up to 4.
  EXPECT_EQ(Number("vec.x + vec.z"), 4);  // only y moves
  EXPECT_EQ(Number("vec.y"), 9);
  // The colour parts 1, 0.5 and 0.25 have exact binary forms, so their sum can be compared without
  // a tolerance.
  EXPECT_EQ(Number("col.r + col.g + col.b"), 1.75);
  EXPECT_EQ(Number("col.a"), 0);
  EXPECT_EQ(Run("assert(text == 'xyz', text)"), "");
  EXPECT_EQ(Number("v4.x + v4.y + v4.w"), 14);
  EXPECT_TRUE(lua_errors.empty()) << lua_errors[0];
}

TEST_F(TweenSuperviseTest, AlphaByParentSkipsPlainAndHiddenChildrenAndCallsLuaOnce) {
  auto root = SceneObject::Create("root");
  auto icon = Child(root, "icon");
  auto plain = Child(root, "plain");
  auto hidden = Child(root, "hidden");
  hidden->SetActive(false);
  auto g_root = root->AddComponent<host::MaskableGraphic>();
  auto g_icon = icon->AddComponent<host::MaskableGraphic>();
  auto g_hidden = hidden->AddComponent<host::MaskableGraphic>();
  SetGlobal("root", root->transform());
  ASSERT_EQ(Run(R"(
    done = 0
    local ts = TweenSupervise.Instance
    ts:SetEase(ts:ShiftyIntervalToAlphaByParent(root, function(...)
      assert(select('#', ...) == 0); done = done + 1 end, 1, 0, 1), 1)
  )"),
            "");
  host::Host::Frame(0.5);
  EXPECT_FLOAT_EQ(g_root->color().a, 0.5f);
  EXPECT_FLOAT_EQ(g_icon->color().a, 0.5f);
  EXPECT_EQ(g_hidden->color().a, 1);
  EXPECT_EQ(Number("done"), 0);
  // Runs to 2 s, well past the end at 1 s, so a repeated call would show in done. Two graphics
  // fade but done must be 1: the function is called for the whole run, not for each graphic or
  // step.
  Frames(3, 0.5);
  EXPECT_EQ(g_icon->color().a, 0);
  EXPECT_EQ(Number("done"), 1);
}

// Fault: captured Lua references outlived their tween. They now go with it.
TEST_F(TweenSuperviseTest, CapturedLuaReferencesAreReleasedWithTheirTween) {
  auto go = SceneObject::Create("go");
  SetGlobal("tr", go->transform());
  // The weak table does not keep its values alive and the locals end with the chunk, so afterwards
  // only the tweens can hold the three functions. t and p are globals because a later chunk has to
  // kill them.
  ASSERT_EQ(Run(R"(
    weak = setmetatable({}, {__mode = 'v'})
    local ts = TweenSupervise.Instance
    local step = function() end
    local done = function() end
    local wp = function() end
    weak.step, weak.done, weak.wp = step, done, wp
    t = ts:ShiftyIntervalByFloat(0, step, 1, 1)
    ts:OnComplete(t, done)
    p = ts:SetOnWaypointChange(ts:DoPath(tr, {Vector3.New(1, 0, 0)}, 1), wp)
  )"),
            "");
  ASSERT_EQ(Run("collectgarbage(); assert(weak.step and weak.done and weak.wp)"), "");
  ASSERT_EQ(Run("TweenSupervise.Instance:Kill(t); TweenSupervise.Instance:Kill(p)"), "");
  // t and p still refer to their handles here, so the release must come from the kill and not from
  // the handles being collected.
  EXPECT_EQ(Run("collectgarbage(); assert(weak.step == nil and weak.done == nil and "
                "weak.wp == nil)"),
            "");
}

TEST_F(TweenSuperviseTest, PathEventsReachRegisteredLuaFunctionsOnce) {
  auto go = SceneObject::Create("walker");
  SetGlobal("walker", go->transform());
  ASSERT_EQ(Run(R"(
    local ts = TweenSupervise.Instance
    calls = 0
    handler = function(options, tween, rotation, transform)
      assert(transform == walker and tween:IsActive() and rotation.w ~= nil)
      assert(options.isClosed == false)
      calls = calls + 1
    end
    ts:RegisterOnPathEvent(handler)
    ts:RegisterOnPathEvent(handler)
  )"),
            "");
  // Registering the same function twice keeps one entry, so the handler runs once for each event.
  EXPECT_EQ(ts().m_OnPathTweenSetOrientationCallBacks.size(), 1u);
  // Built with the host's own function and not through TweenSupervise, so the registered handlers
  // do not depend on who started the path.
  auto path = tw::DoPath(manager(), go->transform(), {{0, 0, 5}}, 1);
  path->SetOrientation([](const host::Quaternion&) {});
  host::Host::Frame(0.5);
  EXPECT_EQ(Number("calls"), 1);
  EXPECT_TRUE(lua_errors.empty()) << lua_errors[0];

  // A function never registered: nothing removed.
  ASSERT_EQ(Run("TweenSupervise.Instance:RemoveRegisterOnPathEvent(function() end)"), "");
  EXPECT_EQ(ts().m_OnPathTweenSetOrientationCallBacks.size(), 1u);
  ASSERT_EQ(Run("TweenSupervise.Instance:RemoveRegisterOnPathEvent(handler)"), "");
  EXPECT_TRUE(ts().m_OnPathTweenSetOrientationCallBacks.empty());
  // The path is now at 0.75 s of 1 s and still running, so an unchanged call count is due to the
  // removal and not to the path's end.
  host::Host::Frame(0.25);
  EXPECT_EQ(Number("calls"), 1);
}

TEST_F(TweenSuperviseTest, PathOptionsAxisFlagsAndNullArguments) {
  // The flags are distinct bits, so they combine to 2 + 4 + 16 = 22, and a 0 adds nothing.
  EXPECT_EQ(TweenSupervise::GetLockAxis(2, 4, 0, 16), 22);
  EXPECT_EQ(Number("TweenSupervise.GetLockAxis(2, 4, 0, 16)"), 22);
  auto go = SceneObject::Create("go");
  // The cast is needed to read the path options, which the returned tweener type does not offer
  // here.
  auto local = std::dynamic_pointer_cast<tw::PathTweener>(
      ts().DoLocalPath(go->transform(), {{1, 0, 0}}, 1, {}, {}, {}, {}));
  auto world = std::dynamic_pointer_cast<tw::PathTweener>(
      ts().DoPath(go->transform(), {{1, 0, 0}}, 1, {}, {}, {}, {}));
  ASSERT_TRUE(local && world);
  // Both calls leave their optional arguments empty, yet the defaults differ: a local path is
  // closed and locks the axes of 22, a world path is open and locks none.
  EXPECT_TRUE(local->Options().is_closed);
  EXPECT_EQ(local->Options().lock_rotation_axis, 22);
  EXPECT_FALSE(world->Options().is_closed);
  EXPECT_EQ(world->Options().lock_rotation_axis, tw::kAxisNone);

  // Null transforms and tweeners are reported, not dereferenced.
  test::LogCapture log;
  // An empty result also shows that DOKill with nil raises no Lua error.
  EXPECT_EQ(Run(R"(
    local ts = TweenSupervise.Instance
    assert(ts:DoMove(nil, Vector3.New(1, 1, 1), 1) == nil)
    assert(ts:SetLoops(nil, 3) == nil)
    ts:DOKill(nil)
  )"),
            "");
  EXPECT_TRUE(log.Contains("Null Tween"));
}

TEST_F(TweenSuperviseTest, AddTweenComponentsReusesTheExistingOne) {
  auto go = SceneObject::Create("go");
  auto alpha = ts().AddTweenAlpha(go);
  EXPECT_EQ(ts().AddTweenAlpha(go), alpha);
  auto pos = ts().AddTweenPosition(go);
  EXPECT_EQ(ts().AddTweenPosition(go), pos);
  // Equal pointers show that the call returned the first component; the count shows that no second
  // one was added beside it.
  EXPECT_EQ(go->GetComponents<TweenAlpha>().size(), 1u);
  EXPECT_FALSE(ts().AddTweenAlpha(nullptr));
}

}  // namespace
}  // namespace orv
