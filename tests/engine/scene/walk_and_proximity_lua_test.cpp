// The Lua surface of the walk map, its points and the area-of-interest tracker, as the game
// scripts use them.

#include <gtest/gtest.h>

#include "engine/scene/aoi.h"
#include "engine/scene/map_instance.h"
#include "host/lua/binder.h"
#include "host/lua/stack_guard.h"
#include "host/math/math_lua.h"
#include "tests/support/lua_test_state.h"

namespace orv {
// Declared outside the unnamed namespace so that they name the external binding functions; inside
// it they would be separate, undefined ones.
void BindAStarPoint(host::lua::Binder& b);
void BindMapInstance(host::lua::Binder& b);
void BindAoi(host::lua::Binder& b);
void BindSingletonMapInstance(host::lua::Binder& b);
void BindSingletonAoi(host::lua::Binder& b);

namespace {

// Destroys both singletons before and after each test, so no map or tracked entity leaks into the
// next one. TearDown runs before state_ is destroyed, so callbacks held by the tracker are dropped
// while their Lua state is still open.
class WalkLua : public ::testing::Test {
 protected:
  void SetUp() override {
    MapInstance::DestroyInstance();
    Aoi::DestroyInstance();
    host::lua::Binder b(state_.L());
    host::BindMathValues(b);
    BindAStarPoint(b);
    BindMapInstance(b);
    BindAoi(b);
    BindSingletonMapInstance(b);
    BindSingletonAoi(b);
  }
  void TearDown() override {
    MapInstance::DestroyInstance();
    Aoi::DestroyInstance();
  }
  test::LuaTestState state_;
};

// The outer Lua table lists columns, so {1,0,1} walls column 2 except at row 1. Blocking the point
// (2.5, 1.5), which lies in cell (2, 1), then cuts the map in two. FindWay is used in two forms:
// one fills a table the script passes in, the other keeps the path in the map for getPath. Both
// put the goal first.
TEST_F(WalkLua, AScriptFindsAPathAfterBlockingACell) {
  host::lua::StackGuard guard(state_.L());
  state_.Run(R"(
    local map = MapInstance.GetInstance()
    -- 5 columns of 3 cells; the middle column is open only in its middle cell.
    map:CreateZoneInfo({{0,0,0},{0,0,0},{1,0,1},{0,0,0},{0,0,0}}, 5, 3)
    route = {"stale", extra = 1}
    before = map:FindWay(AStarPoint.New(0, 1), AStarPoint.New(4, 1), route, 0, false)
    first_end = route[1].x .. "," .. route[1].y
    map:SetBlock(Vector2.New(2.5, 1.5), true)
    blocked = map:FindWay(AStarPoint.New(0, 1), AStarPoint.New(4, 1), route, 0, false)
    left = #route .. tostring(route.extra)
    unblocked = map:SetBlock(Vector2.New(2.5, 1.5), false)
    found = map:FindWay(Vector2.New(0.5, 1.5), Vector2.New(4.5, 1.5), 0, false)
    local path = map:getPath()
    ends = path[1].x .. "," .. path[1].y .. " " .. path[#path].x .. "," .. path[#path].y
    count = map:getPathLength() == #path and map.resultPathList[1].x
  )");
  EXPECT_EQ(state_.Eval("before"), "true");
  EXPECT_EQ(state_.Eval("first_end"), "4,1");
  EXPECT_EQ(state_.Eval("blocked"), "false");
  EXPECT_EQ(state_.Eval("left"), "0nil");  // emptied in place
  EXPECT_EQ(state_.Eval("unblocked"), "true");
  EXPECT_EQ(state_.Eval("found"), "true");
  EXPECT_EQ(state_.Eval("ends"), "4,1 0,1");
  // Lua's "and" yields its second operand when the first is true, so "4" shows both that the
  // lengths agree and that the first point is the goal.
  EXPECT_EQ(state_.Eval("count"), "4");
  EXPECT_EQ(MapInstance::Instance().m_v_original[2][0], 1);
  EXPECT_EQ(guard.Delta(), 0);
}

// In {{0,4},{16,1}} cell (0, 1) holds 4 and cell (1, 0) holds 16; the point (1.2, 0.2) loses its
// fractions and lands in the latter. Cell (0, 0) starts at 0, so the true result for it at the end
// comes from the two-point SetBlock.
TEST_F(WalkLua, PointsCellsAndHolders) {
  host::lua::StackGuard guard(state_.L());
  state_.Run(R"(
    p = AStarPoint.New(2, 3)
    p.x = 7
    local map = Singleton_MapInstance.Instance
    map:CreateZoneInfo({{0,4},{16,1}}, 2, 2)
    cells = table.concat({map:GetZoneInfo(0, 1, true), map:GetZoneInfo(Vector2.New(1.2, 0.2), false),
                          tostring(map:IsBlock(1, 1, false)), tostring(map:IsSafeArea(Vector2.New(0, 1))),
                          tostring(map:IsObstructionArea(Vector2.New(1, 0)))}, " ")
    local e = map:FindStraightEnd(Vector2.New(0, 0), Vector2.New(0, 1), 3)
    probe = e.x .. "," .. e.y
    map:SetBlock(Vector2.New(0, 0), Vector2.New(0, 1.5), true)
    seg = tostring(map:IsBlock(0, 0, true))
    map.resultPathList = {AStarPoint.New(1, 1)}
  )");
  EXPECT_EQ(state_.Eval("p.x .. ',' .. p.y"), "7,3");
  EXPECT_EQ(state_.Eval("cells"), "4 16 true true true");
  EXPECT_EQ(state_.Eval("probe"), "0,1");
  EXPECT_EQ(state_.Eval("seg"), "true");
  // Assigning resultPathList from Lua replaces the path on the native side too.
  EXPECT_EQ(MapInstance::Instance().getPathLength(), 1);
  EXPECT_EQ(state_.Eval("Singleton_MapInstance.GetInstance() == MapInstance.GetInstance()"),
            "true");
  EXPECT_EQ(state_.Eval("Singleton_Aoi.GetInstance(0)"), "nil");
  EXPECT_EQ(guard.Delta(), 0);
}

// The NPC is 5 away at first, inside both the 10 and the 12 set for its type, and 25 away once the
// main role moves to x = -20, outside both. The door has only an enter callback, so it can log
// nothing on the way out.
TEST_F(WalkLua, TrackerReportsToLuaFunctionsAndDelegates) {
  host::lua::StackGuard guard(state_.L());
  state_.Run(R"(
    log = {}
    local aoi = Aoi.GetInstance()
    aoi:SetEnable(true)
    aoi:RegisterEnterCallBack(AoiType.NPC, function(t, id) log[#log + 1] = "enter " .. t .. ":" .. id end)
    aoi:RegisterLeaveCallBackDelegate(AoiType.NPC, function(t, id) log[#log + 1] = "leave " .. id end)
    aoi:RegisterEnterCallBackDelegate(AoiType.Door, Aoi.aoiDelegate(function(t, id) log[#log + 1] = "door " .. id end))
    aoi:SetRadis(AoiType.NPC, 10, 12)
    me = aoi:AddEntity(true, AoiType.MainRole, 1, Vector2.New(0, 0))
    aoi:AddEntity(false, AoiType.NPC, 7, Vector2.New(5, 0))
    aoi:AddEntity(false, AoiType.Door, 3, Vector2.New(0, 5))
    aoi:OnUpdate()
    aoi:EntityUpdate(me, Vector2.New(-20, 0))
    aoi:OnUpdate()
    aoi:DelEntity(AoiType.Door, 3)
    aoi:ChangeType(me, false)
    aoi:ClearAll()
  )");
  EXPECT_EQ(state_.Eval("table.concat(log, '|')"), "enter 2:7|door 3|leave 7");
  EXPECT_EQ(state_.Eval("me"), "10000001");
  EXPECT_EQ(Aoi::Instance().EntityCount(), 0u);
  EXPECT_EQ(guard.Delta(), 0);
}

// The tracker outlives the Lua state whose function it holds. The update must skip that function
// and still reach the native handler registered for the same event.
TEST(WalkLuaClosedState, AReleasedFunctionIsSkippedAndTheHandlerStillCalled) {
  Aoi aoi;
  aoi.SetEnable(true);
  {
    test::LuaTestState gone;
    gone.Run("function f() error('must not run') end");
    lua_getglobal(gone.L(), "f");
    aoi.RegisterEnterCallBack(AoiType::NPC, host::lua::FunctionRef::FromStack(gone.L(), -1));
    // Balances the push by lua_getglobal; the reference has been taken by then.
    lua_pop(gone.L(), 1);
  }
  int handled = 0;
  aoi.RegisterEnterCallBackDelegate(AoiType::NPC, [&](AoiType, int32_t) { ++handled; });
  aoi.AddEntity(true, AoiType::MainRole, 1, host::Vector2(0, 0));
  aoi.AddEntity(false, AoiType::NPC, 2, host::Vector2(1, 0));
  aoi.OnUpdate();
  EXPECT_EQ(handled, 1);
}

}  // namespace
}  // namespace orv
