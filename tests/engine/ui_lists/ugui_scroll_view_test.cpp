// The list facade and its configuration: rows built from the templates, the item count, the
// release of the configuration's Lua references, the inner lists at the end of a drag, and the
// facade as the owning list of a pointer listener.
#include "engine/ui_lists/ugui_scroll_view.h"

#include <gtest/gtest.h>

#include "engine/ui/ugui_event_listener.h"
#include "engine/ui_lists/ugui_item_root.h"
#include "tests/engine/ui_lists/grid_fixture.h"

namespace orv {
namespace {

using Grid = test::GridFixture;
using Lines = std::vector<std::string>;

// The result is null for a plain Transform, and the callers below read it unchecked, so pass only
// nodes that carry a RectTransform.
std::shared_ptr<host::RectTransform> RectOf(const std::shared_ptr<host::Transform>& t) {
  return std::dynamic_pointer_cast<host::RectTransform>(t);
}

// With no cells per row, the cell template itself serves as the row. Otherwise a row named
// templateItem22 is built in the window, filled with one cell per column, and its pivot follows
// the move axis.
TEST_F(Grid, InitlizeBuildsRowTemplatesFromTheCells) {
  struct Case {
    const char* name;
    int per_row;
    MoveAxisDirection axis;
    host::Vector2 pivot;
  } cases[] = {
      {"template as row", 0, MoveAxisDirection::TopToBottom, {}},
      {"rows of 3", 3, MoveAxisDirection::TopToBottom, {0, 1}},
      {"rows of 3 right to left", 3, MoveAxisDirection::RightToLeft, {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own window, because building rows leaves a templateItem22 node in the
    // window and a template scaled to zero, both of which would spoil the checks of a later case.
    window_ = Node("window", {200, 300}, root_);
    template_ = Node("cell", {60, 50}, window_);
    auto info = Info({.per_row = c.per_row, .axis = c.axis, .padding = 7});
    info->initCreateCount = 2;
    // The offset has to arrive in the engine's entry as startPositionOffset, which is checked
    // below along with the padding and the create count.
    info->SVItemConfigs[0]->itemYPosOffset = 4;
    Create(info);
    ASSERT_EQ(engine_->ItemKitonDataList().size(), 1u);
    const auto& kiton = engine_->ItemKitonDataList()[0];
    EXPECT_EQ(kiton.padding, 7);
    EXPECT_EQ(kiton.initCreateCount, 2);
    EXPECT_EQ(kiton.startPositionOffset, 4);
    EXPECT_EQ(engine_->MoveAxis(), c.axis);
    EXPECT_EQ(info->SVItemConfigs[0]->Template(), kiton.itemKiton);
    if (c.per_row == 0) {
      EXPECT_EQ(kiton.itemKiton, template_);
      EXPECT_FALSE(window_->transform()->Find("templateItem22"));
      EXPECT_EQ(template_->transform()->localScale(), host::Vector3(1, 1, 1));
    } else {
      auto row = kiton.itemKiton;
      EXPECT_EQ(row->name(), "templateItem22");
      EXPECT_EQ(row->transform()->parent(), window_->transform());
      // The source cell stays in the window at zero scale, whereas in the case above it is the row
      // itself and has to keep its scale of 1.
      EXPECT_EQ(template_->transform()->localScale(), host::Vector3());
      auto cells = row->transform()->children();
      ASSERT_EQ(cells.size(), 3u);
      for (size_t i = 0; i < cells.size(); ++i) {
        auto r = RectOf(cells[i]->transform());
        EXPECT_EQ(r->pivot(), c.pivot);
        // One cell's width plus the gap of 5 is the pitch, so three cells sit at x 0, 65 and 130.
        // The same positions are expected right to left; only the pivot differs.
        EXPECT_FLOAT_EQ(r->anchoredPosition().x, static_cast<float>(i) * (60 + 5));
        EXPECT_FLOAT_EQ(r->anchoredPosition().y, 0);
      }
      EXPECT_EQ(RectOf(row->transform())->pivot(), c.pivot);
    }
    EXPECT_TRUE(facade_->GetComponent<host::Canvas>());
  }
}

// An empty configuration list leaves the engine without row templates, yet the facade still keeps
// the info it was given.
TEST_F(Grid, InitlizeSkipsWithoutItemConfigurations) {
  auto info = Info();
  info->SVItemConfigs.clear();
  Create(info);
  EXPECT_TRUE(engine_->ItemKitonDataList().empty());
  EXPECT_EQ(facade_->Info(), info);
}

// Two of the five entries are SVItemConfig objects; the number, the string and the plain table are
// passed over without failing the call. The table reference is dropped once converted, and an info
// without a table answers false.
TEST_F(Grid, ConverLuaTableDataKeepsOnlyItemConfigurations) {
  Run("configs = {SVItemConfig.New(), 5, 'x', {}, SVItemConfig.New()}");
  lua_getglobal(lua_.L(), "configs");
  SVInfo info;
  info.luaTable = host::lua::TableRef::FromStack(lua_.L(), -1);
  lua_pop(lua_.L(), 1);
  EXPECT_TRUE(info.ConverLuaTableData());
  EXPECT_EQ(info.SVItemConfigs.size(), 2u);
  EXPECT_FALSE(info.luaTable);
  SVInfo empty;
  EXPECT_FALSE(empty.ConverLuaTableData());
}

// The values live in a weak table, so after a full collection an entry remains only if something
// still holds a strong reference to it. That makes a reference Clear forgot visible as an extra
// survivor.
TEST_F(Grid, ClearReleasesEachReferenceOnce) {
  Run(R"(
    weak = setmetatable({}, {__mode = 'v'})
    for i = 1, 11 do weak[i] = function() end end
    weak[12] = {}
  )");
  auto ref = [&](int i) {
    host::lua::StackGuard guard(lua_.L());
    lua_getglobal(lua_.L(), "weak");
    lua_rawgeti(lua_.L(), -1, i);
    host::lua::FunctionRef fn = host::lua::FunctionRef::FromStack(lua_.L(), -1);
    lua_pop(lua_.L(), 2);
    return fn;
  };
  SVInfo info;
  int n = 1;
  for (auto* f : {&info.OnFrameCellCallBack, &info.OnFrameOverCallBack, &info.OnValueChangeCallBack,
                  &info.OnPageCutCallBack, &info.OnClickTreeIndexCallBack,
                  &info.OnUpdateFunctionShow, &info.OnUpdateFunctionHide,
                  &info.OnUpdateSnapItemFinished, &info.OnLuaAnimConfigLuaFunction})
    *f = ref(n++);
  {
    lua_getglobal(lua_.L(), "weak");
    lua_rawgeti(lua_.L(), -1, 10);
    info.CellDots = host::lua::TableRef::FromStack(lua_.L(), -1);
    // The weak table now lies below the value of slot 10, hence index -2. Taking a reference
    // leaves the value on the stack, so the final pop removes three.
    lua_rawgeti(lua_.L(), -2, 12);
    info.luaTable = host::lua::TableRef::FromStack(lua_.L(), -1);
    lua_pop(lua_.L(), 3);
  }
  info.scrollViewConfig = info.GetSVConfig();
  info.SVItemConfigs.push_back(std::make_shared<SVItemConfig>());
  info.Clear();
  EXPECT_FALSE(info.scrollViewConfig);
  EXPECT_TRUE(info.SVItemConfigs.empty());
  // A reference made after the first Clear must survive a second one.
  auto kept = ref(11);
  info.Clear();
  // Everything the info held should be collected by now, so the count of 1 stands for slot 11
  // alone, held by the reference made between the two calls.
  Run("collectgarbage('collect') n = 0 for _ in pairs(weak) do n = n + 1 end");
  lua_getglobal(lua_.L(), "n");
  EXPECT_EQ(lua_tointeger(lua_.L(), -1), 1);
  lua_pop(lua_.L(), 1);
  EXPECT_TRUE(kept);
  kept.Release();
}

// Eleven items in rows of 3 fill rows 0 to 2 and two cells of row 3. So the refresh shows cell 1
// of that row and ends by hiding cell 2, which has no item.
TEST_F(Grid, SetItemCountForcesARefreshOfTheSameRowCount) {
  Make();
  Step();
  // Reading the log here drops the lines of the first showing, so that what is read later comes
  // from the forced refresh.
  Log();
  facade_->SetItemCount(11);  // still 4 rows: forced, the shown rows are reported again
  Step();
  auto lines = Log();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "hide 3 2 true");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "show 3 1 templateItem22_child_1 3 true"),
            lines.end());
  EXPECT_EQ(engine_->ItemTotalCount(), 4);
}

// The count only grows, from 100 rows to 110 and then 120, so row 20 exists throughout and a
// changed position can come only from the reset.
TEST_F(Grid, SetItemCountResetsThePositionUnlessAskedNotTo) {
  Make({.count = 300});
  Step();
  engine_->MovePanelToItemIndex(20, 0);
  Step();
  const auto moved = facade_->GetConentPosition();
  ASSERT_GT(moved.y, 0);
  facade_->SetItemCount(330, false);
  Step();
  EXPECT_EQ(facade_->GetConentPosition(), moved);
  facade_->SetItemCount(360);
  Step();
  EXPECT_EQ(facade_->GetConentPosition().y, 0);
}

// Ten items in rows of 3 leave two cells of the last row empty, and the refresh would report them
// as hidden if the function were still set. The info has to lose its function too.
TEST_F(Grid, ANilHideFunctionStopsLaterHideCalls) {
  Make();
  Step();
  Log();
  facade_->RefreshUpdateCellHideFunction({});
  facade_->SetItemCount(10);
  Step();
  for (const auto& line : Log()) EXPECT_EQ(line.rfind("hide", 0), std::string::npos) << line;
  EXPECT_FALSE(info_->OnUpdateFunctionHide);
}

// The index counts rows, not items: ten items in rows of 3 end at row 3.
TEST_F(Grid, TheLastVisibleIndexOfAnEmptyListIsMinusOne) {
  Make({.count = 0});
  Step();
  EXPECT_EQ(facade_->GetVisibalLastIndex(), -1);
  facade_->SetItemCount(10);
  Step();
  EXPECT_EQ(facade_->GetVisibalLastIndex(), 3);
}

TEST_F(Grid, TheEndOfADragReachesEveryInnerList) {
  Make();
  Step();
  // Create replaces facade_ and engine_ with those of the newest list, so the outer pair is kept
  // in locals first.
  auto outer = facade_;
  auto outer_engine = engine_;
  std::vector<std::shared_ptr<UGUIScrollView>> inner;
  for (int i = 0; i < 2; ++i) {
    auto info = Info();
    info->SetParent(Node("inner" + std::to_string(i), {100, 100}, root_));
    Create(info);
    facade_->Show();
    inner.push_back(facade_);
    outer->AttachedChildScrollView(facade_);
  }
  outer->AttachedChildScrollView(inner[0]);  // once only
  Step();
  auto e = Event({400, 300});
  // Each inner drag is begun on the inner list itself, so its end further down can come only from
  // the outer list passing OnEndDrag on.
  for (const auto& list : inner) {
    list->OnInitializePotentialDrag(e);
    list->OnBeginDrag(e);
    EXPECT_TRUE(list->Draging());
  }
  outer->OnInitializePotentialDrag(e);
  outer->OnBeginDrag(e);
  EXPECT_TRUE(outer->Draging());
  EXPECT_TRUE(outer->GetScrollView()->draging);
  outer->OnEndDrag(e);
  EXPECT_FALSE(outer->Draging());
  for (const auto& list : inner) EXPECT_FALSE(list->Draging());
  // Two visits prove that attaching inner[0] a second time added no duplicate.
  int visited = 0;
  outer->IteratorChildScroll([&](const std::shared_ptr<UGUIScrollView>&) { ++visited; });
  EXPECT_EQ(visited, 2);
}

// The listener is driven directly: its begin and end calls have to change the list's drag state,
// and that state decides whether a click reaches the handler. The count therefore goes from 0
// during the drag to 1 after it.
TEST_F(Grid, AnOwnedListenerDropsClicksWhileItsListDragsAndForwardsDrags) {
  Make();
  Step();
  int clicks = 0;
  auto row = engine_->GetShownItemByItemIndex(0)->GetComponent<UGUIItemRoot>();
  auto cell = row->itemList[1]->gameObject();
  auto listener = UGUIEventListener::Get(cell, facade_);
  uint8_t id = 0;
  listener->SetClickEventHandler(
      [&](const UGUIEventListener::EventData&, const UGUIEventListener::GoPtr&) { ++clicks; }, id);
  auto e = Event({400, 300});
  facade_->OnInitializePotentialDrag(e);
  listener->OnBeginDrag(e);
  EXPECT_TRUE(facade_->Draging());
  listener->OnPointerClick(e);
  EXPECT_EQ(clicks, 0);
  listener->OnEndDrag(e);
  EXPECT_FALSE(facade_->Draging());
  listener->OnPointerClick(e);
  EXPECT_EQ(clicks, 1);
  // A later Get without a list keeps the owner.
  EXPECT_EQ(UGUIEventListener::Get(cell)->ScrollView(), facade_);
  // A destroyed list owns it no more: its drag state no longer drops clicks.
  facade_->OnInitializePotentialDrag(e);
  listener->OnBeginDrag(e);
  ASSERT_TRUE(facade_->Draging());
  // The list is destroyed in the middle of a drag while facade_ still points to it, so the
  // listener has to notice the destruction itself and cannot wait for the last reference to go.
  host::Object::DestroyImmediate(facade_);
  EXPECT_EQ(listener->ScrollView(), nullptr);
  listener->OnPointerClick(e);
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace orv
