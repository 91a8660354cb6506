// A list as the logic builds it: an SVInfo over a cell template from a bundle, the widget made by
// UGUITool.CreateSVComponent and shown, then scrolled by a drag; the script's callbacks see each
// row's cells come and go.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/ugui_tool.h"
#include "engine/ui/ui_widget_types.h"
#include "engine/ui_lists/list_component_types.h"
#include "host/assets/asset_bundle.h"
#include "host/assets/bundle_writer.h"
#include "tests/engine/ui_lists/grid_fixture.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

using GridLua = test::GridFixture;

constexpr const char* kCell = R"({"name": "grid_cell", "rect": {"sizeDelta": [60, 50]},
  "children": [
    {"name": "title", "rect": {"sizeDelta": [60, 20]}, "components": [{"type": "UGUILabel"}]},
    {"name": "icon", "rect": {"sizeDelta": [20, 20]}, "components": [{"type": "UGUISprite"}]}]})";

TEST_F(GridLua, AScriptBuildsShowsAndScrollsAGrid) {
  RegisterUIWidgetTypes();
  RegisterListComponentTypes();
  test::TempDir dir;
  const std::string path = dir.str() + "/cells.assetpk";
  std::string error;
  const std::string cell(kCell);
  ASSERT_TRUE(host::WriteBundle(
      path, {{"grid_cell", "template", "grid_cell.json", {cell.begin(), cell.end()}}}, &error))
      << error;
  auto bundle = host::AssetBundle::LoadFromFile(path);
  ASSERT_TRUE(bundle);
  auto copy = host::Object::Instantiate(bundle->LoadAsset<host::SceneObject>("grid_cell"),
                                        window_->transform());
  ASSERT_TRUE(copy);
  {
    host::lua::StackGuard guard(lua_.L());
    host::lua::Push(lua_.L(), copy);
    lua_setglobal(lua_.L(), "cell_template");
    host::lua::Push(lua_.L(), window_);
    lua_setglobal(lua_.L(), "window");
  }
  Run(R"(
    local config = SVItemConfig.New()
    config.template = cell_template
    config.itemXYPandding = Vector2.New(4, 0)
    local info = SVInfo.New()
    info.luaTable = {config, 'not a config'}
    info.parent = window
    info.viewType = ScrollViewType.Nomal
    info.moveAxis = MoveAxisDirection.TopToBottom
    info.itemCountPerRow = 3
    info.totalMaxCount = 59
    info.OnUpdateFunctionShow = function(cell, r, i, row, item, sv)
      local title = cell:FindNode('title', CanGetCompTypes.LABEL)
      log[#log + 1] = string.format('show %d %d %s %s %d', r, i, cell.gameObject.name,
                                    tostring(title.state and title.comp ~= nil), row.index)
    end
    info.OnUpdateFunctionHide = hide
    sv = UGUITool.CreateSVComponent(info)
    sv:Show()
    rows = #info.SVItemConfigs
  )");
  lua_getglobal(lua_.L(), "sv");
  facade_ = host::lua::Get<std::shared_ptr<UGUIScrollView>>(lua_.L(), -1);
  lua_pop(lua_.L(), 1);
  ASSERT_TRUE(facade_);
  engine_ = facade_->ScrollViewFunction();
  EXPECT_EQ(facade_->gameObject()->name(), "sv_scrollview");
  Step();
  auto shown = Log();
  ASSERT_GE(shown.size(), 6u);
  EXPECT_EQ(shown[0], "show 0 0 templateItem22_child_0 true 0");
  EXPECT_EQ(shown[4], "show 1 1 templateItem22_child_1 true 1");
  const int first_last = facade_->GetVisibalLastIndex();
  EXPECT_GT(first_last, 1);

  BeginDrag({400, 300});
  for (int y = 300; y <= 1100; y += 50) {
    DragTo({400, static_cast<float>(y)});
    Step();
  }
  EndDrag({400, 1100});
  Steps(5);
  auto lines = Log();
  // Rows scrolled out at the top are handed back with a hide per cell; later rows are shown.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "hide 0 0 false"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "hide 0 2 false"), lines.end());
  const std::string next = "show " + std::to_string(first_last + 1) + " 0";
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.rfind(next, 0) == 0;
  })) << next;
  EXPECT_GT(facade_->GetVisibalLastIndex(), first_last);
  Run("sv = nil");
}

// The list's registrations are statics of the one UGUITool the scripts see, beside the
// framework's: the list named becomes the cell listener's owner, which drops the click while it
// drags and takes the drags on.
TEST_F(GridLua, AScriptRegistersACellsPointerHandlersWithItsList) {
  Make();
  Step();
  auto row = engine_->GetShownItemByItemIndex(0)->GetComponent<UGUIItemRoot>();
  auto cell = row->itemList[1]->gameObject();
  SetGlobal("cell", cell);
  SetGlobal("sv", facade_);
  Log();  // the rows' show and hide lines
  Run(R"(
    local function put(s) return function() log[#log + 1] = s end end
    UGUITool.RegisterDragBeginEventListener(cell, put('begin'), sv, 0, false)
    UGUITool.RegisterDragEventListenerScrollRect(cell, put('drag'), sv, 0, false)
    UGUITool.RegisterDragEndEventListenerScrollRect(cell, put('end'), sv, 0, false)
    UGUITool.RegisterClickEventListenerScrollRect(cell, put('click'), sv, 0, true)
    UGUITool.ChangeUIEventListenerZoomRatio(cell, 0.5)
  )");
  auto listener = UGUITool::GetEventListener(cell);
  ASSERT_TRUE(listener);
  EXPECT_EQ(listener->ScrollView(), facade_);
  EXPECT_TRUE(listener->playDefalutAnim);
  EXPECT_FLOAT_EQ(listener->m_ZoomRatio, 0.5f);
  auto e = Event({400, 300});
  facade_->OnInitializePotentialDrag(e);
  listener->OnBeginDrag(e);
  EXPECT_TRUE(facade_->Draging());
  listener->OnPointerClick(e);
  listener->OnDrag(e);
  listener->OnEndDrag(e);
  EXPECT_FALSE(facade_->Draging());
  listener->OnPointerClick(e);
  EXPECT_EQ(Log(), (std::vector<std::string>{"begin", "drag", "end", "click"}));
  Run("sv = nil cell = nil");
}

}  // namespace
}  // namespace orv
