// The scripts' view of the tuning record and of an item root.
#include <gtest/gtest.h>

#include "engine/ui_lists/ugui_item_root.h"
#include "engine/ui_lists/ugui_scroll_view.h"
#include "engine/ui_lists/ugui_scroll_view_function.h"
#include "engine/ui_lists/ugui_sv_init_config.h"
#include "host/lua/binder.h"
#include "host/lua/host_bindings.h"
#include "host/lua/stack_guard.h"
#include "host/lua/state.h"
#include "host/math/math_lua.h"
#include "tests/engine/ui_lists/grid_fixture.h"

namespace orv {
namespace {

// Adds Eval to the grid fixture: a script leaves its findings in the global `out` as one line of
// text, so a single comparison checks several bound members at once.
class ListLua : public test::GridFixture {
 protected:
  // Runs `code` as a chunk and reads `out` back. lua_tostring gives null for nil, booleans and
  // tables, which ends up here as an empty string, so the scripts wrap such values in tostring.
  // `out` outlives the call: a chunk that does not set it would return the text of the chunk
  // before.
  std::string Eval(const std::string& code) {
    host::lua::StackGuard guard(lua_.L());
    std::string error;
    EXPECT_TRUE(lua_.DoBuffer(code, "=test", &error)) << error;
    lua_getglobal(lua_.L(), "out");
    // The text is copied before the pop, because Lua guarantees the characters only while the
    // value is still on the stack.
    std::string s = lua_tostring(lua_.L(), -1) ? lua_tostring(lua_.L(), -1) : "";
    lua_pop(lua_.L(), 1);
    EXPECT_EQ(guard.Delta(), 0);
    return s;
  }
};

TEST_F(ListLua, TheTuningRecordIsCreatedReadAndWritten) {
  // The threshold is formatted to two decimals so that the check does not depend on how the last
  // digits of a fraction print.
  EXPECT_EQ(Eval("local c = UGUISVInitConfig.CopyDefaultInitParam() "
                 "out = c.DistanceForRecycle0 .. ' ' .. c.DistanceForNew1 .. ' ' .. "
                 "string.format('%.2f', c.SnapFinishThreshold) .. ' ' .. c.SnapVecThreshold"),
            "300 200 0.01 145");
  EXPECT_EQ(Eval("local c = UGUISVInitConfig.New() c.SnapVecThreshold = 99999 "
                 "c.ItemDefaultWithPaddingSize = 64 "
                 "out = c.SnapVecThreshold .. ' ' .. c.ItemDefaultWithPaddingSize"),
            "99999 64");
}

TEST_F(ListLua, AnItemRootShowsItsRecordAndMeasures) {
  MakeList();
  // Item 2 has a TopY of -120: the two rows before it take 50 of size and 10 of padding each, 2 *
  // 60, and y falls going down the list.
  auto item = engine_->ItemLists().at(2);
  host::lua::Stack<std::shared_ptr<UGUISVItemRoot>>::Push(lua_.L(), item);
  lua_setglobal(lua_.L(), "item");
  EXPECT_EQ(Eval("out = item.ItemIndex .. ' ' .. item.ItemKitonName .. ' ' .. item.Padding .. "
                 "' ' .. item.ItemSize .. ' ' .. item.TopY .. ' ' .. item.LeftX"),
            "2 row 10 50 -120 0");
  // The offset is written under one name and read under the other, so both names must reach the
  // same value.
  EXPECT_EQ(Eval("item.m_StartPosOffset = 7 item.IsInitHandlerCalled = false "
                 "out = item.StartPosOffset .. ' ' .. tostring(item.IsInitHandlerCalled)"),
            "7 false");
}

TEST_F(ListLua, TheEngineIsReachedFromTheListAndFromItsItems) {
  MakeList();
  Step();
  SetGlobal("sv", facade_);
  SetGlobal("item", engine_->ItemLists().at(1));
  // The == comparisons set two separate pushes of one object against each other, so an object must
  // keep its identity when it crosses into Lua more than once.
  EXPECT_EQ(Eval("local e = sv.ScrollViewFunction "
                 "out = tostring(e == item.ParentListView) .. ' ' .. e.ShownItemCount .. ' ' .. "
                 "e.VisibalFistIndex .. ' ' .. e.ItemTotalCount .. ' ' .. "
                 "tostring(e.ScrollRect == sv) .. ' ' .. tostring(e.IsVertList) .. ' ' .. "
                 "#e.ItemLists .. ' ' .. tostring(e:GetShownItemByItemIndex(1) == item)"),
            "true " + std::to_string(engine_->ShownItemCount()) + " 0 100 true true " +
                std::to_string(engine_->ShownItemCount()) + " true");
  EXPECT_EQ(Eval("local index, pos = sv.ScrollViewFunction:GetPlusItemIndexAndPosAtGivenPos(0) "
                 "out = type(index) .. ' ' .. type(pos)"),
            "number number");
  // The function is fetched with a dot, so the engine is passed by hand as self. A string in place
  // of the number must raise a Lua error that pcall can catch.
  EXPECT_EQ(Eval("local ok, err = pcall(sv.ScrollViewFunction.GetPlusItemIndexAndPosAtGivenPos, "
                 "sv.ScrollViewFunction, 'x') out = tostring(ok) .. ' ' .. "
                 "tostring(err:find('a number expected') ~= nil)"),
            "false true");
  // A nil from the script must arrive in C++ as a null pointer, hence the check on both sides.
  EXPECT_EQ(Eval("item.ParentListView = nil out = tostring(item.ParentListView)"), "nil");
  EXPECT_EQ(engine_->ItemLists().at(1)->ParentListView(), nullptr);
}

TEST_F(ListLua, ScriptsDriveTheListsDragsAndWalkItsInnerLists) {
  {
    // The event types have to be bound before the script runs, since it builds its
    // PointerEventData from the `host` table.
    host::lua::Binder h(lua_.L(), "host");
    host::BindEvents(h);
  }
  MakeList();
  Step();
  SetGlobal("sv", facade_);
  auto inner = Node("inner", {100, 100}, root_)->AddComponent<UGUIScrollView>();
  facade_->AttachedChildScrollView(inner);
  SetGlobal("inner", inner);
  // The flags are read after each step: true once OnBeginDrag ran, false after OnEndDrag, then
  // true and false again for the Execute pair. The three transfer calls and the walk with a nil
  // function add nothing to the result; they only must not raise an error, which Eval would
  // report.
  EXPECT_EQ(Eval("local e = host.PointerEventData.New() "
                 "e.position = Vector2.New(400, 300) e.pressPosition = e.position "
                 "local s = {} local engine = sv.ScrollViewFunction "
                 "sv:OnInitializePotentialDrag(e) sv:OnBeginDrag(e) "
                 "s[#s + 1] = tostring(engine.Draging) "
                 "e.position = Vector2.New(400, 340) sv:OnDrag(e) sv:OnEndDrag(e) "
                 "s[#s + 1] = tostring(engine.Draging) "
                 "sv:ExecuteOnBeginDrag(e) s[#s + 1] = tostring(engine.Draging) "
                 "sv:ExecuteOnDrag(e) sv:ExecuteOnEndDrag(e) s[#s + 1] = tostring(engine.Draging) "
                 "sv:OnDragPointerEventDataTransfer(e) sv:OnDragBeginPointerEventDataTransfer(e) "
                 "sv:OnDragEndPointerEventDataTransfer(e) "
                 "local seen = {} sv:IteratorChildScroll(function(c) seen[#seen + 1] = c end) "
                 "sv:IteratorChildScroll(nil) "
                 "s[#s + 1] = #seen .. ' ' .. tostring(seen[1] == inner) "
                 "out = table.concat(s, ' ')"),
            "true false true false 1 true");
}

TEST_F(ListLua, ARowsSixFieldsAreWritable) {
  MakeList();
  Step();
  auto row = engine_->ItemLists().at(0)->GetComponent<UGUIItemRoot>();
  ASSERT_TRUE(row);
  SetGlobal("row", row);
  auto other = Node("other", {10, 10}, root_);
  SetGlobal("other", other);
  auto group = other->AddComponent<host::CanvasGroup>();
  SetGlobal("group", group);
  EXPECT_EQ(Eval("row.ItemGo = other row.index = 7 row.childIndex = 3 row.mIsExpand = true "
                 "row.CanvasGroupScript = group row.itemList = {} "
                 "out = row.ItemGo.name .. ' ' .. row.index .. ' ' .. row.childIndex .. ' ' .. "
                 "tostring(row.mIsExpand) .. ' ' .. tostring(row.CanvasGroupScript == group) .. "
                 "' ' .. #row.itemList"),
            "other 7 3 true true 0");
  // Read back from C++ to show that the row holds the very objects the script assigned.
  EXPECT_EQ(row->ItemGo(), other);
  EXPECT_EQ(row->CanvasGroupScript(), group);
}

}  // namespace
}  // namespace orv
