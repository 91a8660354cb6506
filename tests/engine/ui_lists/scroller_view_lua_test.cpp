// A scroller view as the logic builds it: a ScrollerInfo filled by a script, the view made by
// UGUITool.CreateScrollViewExtend, a cell selected from Lua, then an injected drag and release
// that settles on an item and reports it to the script.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/ui_lists/scroller_view_fixture.h"

namespace orv {
namespace {

using ViewLua = test::ScrollerViewFixture;
using Lines = std::vector<std::string>;

TEST_F(ViewLua, AScriptBuildsSelectsAndDragsAScroller) {
  {
    host::lua::StackGuard guard(lua_.L());
    host::lua::Push(lua_.L(), window_);
    lua_setglobal(lua_.L(), "window");
    host::lua::Push(lua_.L(), template_);
    lua_setglobal(lua_.L(), "item_template");
  }
  Run(R"(
    local info = ScrollVeiw.ScrollerInfo.New()
    info.MoveDirection = ScrollVeiw.ScrollDirection.Vertical
    info.Parent = window
    info.TemplateGo = item_template
    info.ViewSize = Vector2.New(200, 500)
    info.TotalMaxCount = 10
    info.ScrollerOffset = 0.5
    info.CellShowLuaFunction = show
    info.CellStyleUpdateOverCallBack = style
    info.OnSelectionChanged = selected
    sv = UGUITool.CreateScrollViewExtend(info)
    sv:SelectCell(3)
    current = sv:CurrentSelectIndex()
    shared = ScrollVeiw.ScrollerInfo.GetNewScrollerInfo == ScrollVeiw.ScrollerInfo.GetNewScrollerInfo
  )");
  EXPECT_EQ(host::lua::Get<int>(lua_.L(), (lua_getglobal(lua_.L(), "current"), -1)), 3);
  lua_pop(lua_.L(), 1);
  lua_getglobal(lua_.L(), "shared");
  EXPECT_TRUE(lua_toboolean(lua_.L(), -1));
  lua_pop(lua_.L(), 1);
  lua_getglobal(lua_.L(), "sv");
  view_ = host::lua::Get<std::shared_ptr<ScrollerView>>(lua_.L(), -1);
  lua_pop(lua_.L(), 1);
  ASSERT_TRUE(view_);
  scroller_ = view_->Scroller();
  ASSERT_TRUE(scroller_);

  auto lines = Log();
  // Shown by the first pass, then again by the selection's forced pass.
  const Lines first = {"show 0 item_cell(Clone)", "show 1 item_cell(Clone)",
                       "show 2 item_cell(Clone)"};
  Lines twice = first;
  twice.insert(twice.end(), first.begin(), first.end());
  EXPECT_EQ(Starting(lines, "show"), twice);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "style 0 0.500 -1"), lines.end());
  EXPECT_EQ(Starting(lines, "selected"), (Lines{"selected Cell 3 3"}));
  Steps(5);
  EXPECT_FLOAT_EQ(scroller_->Position(), 3);
  lines = Log();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "show 3 item_cell(Clone)"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "style 3 0.500 3"), lines.end());

  // Up by 1.3 items over three frames, then let go: inertia, then a snap to an item.
  PressAndDrag(100);
  DragTo(600);
  DragTo(950);
  Release(950);
  for (int i = 0; i < 100 && (scroller_->AutoScrollState().Enable || scroller_->Velocity() != 0);
       ++i)
    Step();
  const float settled = scroller_->Position();
  EXPECT_EQ(settled, std::round(settled));
  EXPECT_GT(settled, 4);
  const int item = static_cast<int>(settled);
  EXPECT_EQ(view_->CurrentSelectIndex(), item);
  const auto selected = Starting(Log(), "selected");
  ASSERT_FALSE(selected.empty());
  EXPECT_EQ(selected.back(), "selected Cell " + std::to_string(item) + " " + std::to_string(item));

  Run(R"(
    sv:UpdateData({ScrollVeiw.ItemData.New('a'), ScrollVeiw.ItemData.New('b')})
    sv:SetDraggable(false)
    sv:SelectCell(1)
  )");
  EXPECT_EQ(view_->ItemsSource.size(), 2u);
  EXPECT_EQ(scroller_->TotalCount(), 2);
  EXPECT_FALSE(scroller_->Draggable());
  EXPECT_EQ(Starting(Log(), "selected"), (Lines{"selected b 1"}));
  Run("sv = nil");
  EXPECT_TRUE(errors_.empty());
}

}  // namespace
}  // namespace orv
