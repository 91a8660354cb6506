/*
 * Runs the scroller view against a live Lua state, so that tests can compare what the scripts were
 * told with what the view did. SetUp opens the bindings, loads the logging callbacks and makes the
 * window and the template, but no view. A test then takes an info from Info, changes what it needs
 * and passes it to Make, which also points the inherited scroller_ at the view's scroller. What
 * the callbacks write ends up in the global log, which Log hands out and empties.
 */
#pragma once
// A scroller view made as the logic makes one: a window "window" (200 x 500) on the canvas with a
// cell template "item", a ScrollerInfo over it whose Lua callbacks append one line per call to
// the Lua table `log`, the view made by UGUITool.CreateScrollViewExtend. The Lua state has the
// scroller's bindings. Frames, pointer events and the error log come from the scroller fixture.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui_lists/scroller_info.h"
#include "engine/ui_lists/scroller_view.h"
#include "engine/ui_lists/ugui_list_tool.h"
#include "host/lua/binder.h"
#include "host/lua/host_bindings.h"
#include "host/lua/stack.h"
#include "host/lua/stack_guard.h"
#include "host/lua/state.h"
#include "host/math/math_lua.h"
#include "tests/engine/ui_lists/scroller_fixture.h"

namespace orv {

// These live in namespace orv, and SetUp hands them a binder on the Lua table their types belong
// to: the globals, ScrollVeiw or Cell.
void BindScrollerView(host::lua::Binder& b);
void BindScrollerInfo(host::lua::Binder& b);
void BindItemData(host::lua::Binder& b);
void BindGalleryCell(host::lua::Binder& b);
void BindUGUITool(host::lua::Binder& b);
void BindUGUIListTool(host::lua::Binder& b);

namespace test {

class ScrollerViewFixture : public ScrollerFixture {
 protected:
  void SetUp() override {
    // The base goes first: window_ is hung under its root_ below.
    ScrollerFixture::SetUp();
    {
      // The blocks end one binder before the next is opened on the same state.
      host::lua::Binder g(lua_.L());
      host::BindMathValues(g);
    }
    {
      host::lua::Binder h(lua_.L(), "host");
      for (auto* bind : {&host::BindObject, &host::BindSceneObject, &host::BindComponent,
                         &host::BindTransform, &host::BindRectTransform})
        bind(h);
    }
    {
      host::lua::Binder b(lua_.L(), "ScrollVeiw");
      BindScrollerInfo(b);
      BindItemData(b);
    }
    {
      host::lua::Binder b(lua_.L(), "Cell");
      BindGalleryCell(b);
    }
    {
      host::lua::Binder b(lua_.L());
      BindScrollerView(b);
      BindUGUITool(b);
      BindUGUIListTool(b);
    }
    // The callbacks look up log as a global at call time, so Log can swap in a new table. In
    // before, tostring lets a nil second argument be logged as "nil".
    Run(R"(
      log = {}
      function show(cell, i) log[#log + 1] = string.format('show %d %s', i, cell.gameObject.name) end
      function hide(cell, i) log[#log + 1] = string.format('hide %d', i) end
      function style(cell, i, n, sel)
        log[#log + 1] = string.format('style %d %.3f %d', i, n, sel)
      end
      function before(cell, other)
        log[#log + 1] = string.format('before %d %s', cell.Index, tostring(other))
      end
      function selected(item, i) log[#log + 1] = string.format('selected %s %d', item.Message, i) end
    )");
    window_ = Node("window", {200, 500}, root_);
    template_ = Node("item", {200, 139}, window_);
  }

  void Run(const std::string& code) {
    // An error in the chunk fails the test with its Lua text, and the run must leave the stack
    // level.
    host::lua::StackGuard guard(lua_.L());
    std::string error;
    EXPECT_TRUE(lua_.DoBuffer(code, "=test", &error)) << error;
    EXPECT_EQ(guard.Delta(), 0);
  }
  host::lua::FunctionRef Fn(const char* global) {
    host::lua::StackGuard guard(lua_.L());
    lua_getglobal(lua_.L(), global);
    auto fn = host::lua::FunctionRef::FromStack(lua_.L(), -1);
    lua_pop(lua_.L(), 1);
    return fn;
  }
  // The lines logged since the last call.
  std::vector<std::string> Log() {
    host::lua::StackGuard guard(lua_.L());
    lua_getglobal(lua_.L(), "log");
    auto lines = host::lua::Get<std::vector<std::string>>(lua_.L(), -1);
    lua_pop(lua_.L(), 1);
    // The lines are copied out before the table is replaced; a bare Log() call drops what was
    // logged so far.
    Run("log = {}");
    return lines;
  }
  // Lines of the log that start with `prefix`.
  static std::vector<std::string> Starting(const std::vector<std::string>& lines,
                                           const std::string& prefix) {
    // Matches at the start of a line alone, so "show 1" would also pick up "show 10".
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }

  std::shared_ptr<ScrollerInfo> Info(int count) {
    auto info = std::make_shared<ScrollerInfo>();
    info->SetParent(window_);
    info->SetTemplateGo(template_);
    info->ViewSize = {200, 500};
    info->TotalMaxCount = count;
    info->ScrollerOffset = 0.5f;
    info->CellShowLuaFunction = Fn("show");
    info->CellHideLuaFunction = Fn("hide");
    info->CellStyleUpdateOverCallBack = Fn("style");
    info->CellMoveBeforeCallBackLua = Fn("before");
    info->OnSelectionChanged = Fn("selected");
    return info;
  }
  void Make(const std::shared_ptr<ScrollerInfo>& info) {
    view_ = UGUIListTool::CreateScrollViewExtend(info);
    ASSERT_TRUE(view_);
    scroller_ = view_->Scroller();
    ASSERT_TRUE(scroller_);
  }
  std::vector<std::shared_ptr<GalleryCell>> VisibleCells() const {
    std::vector<std::shared_ptr<GalleryCell>> out;
    // Cells in the pool can be hidden, waiting for an item, and are left out.
    for (const auto& c : view_->pool)
      if (c->IsVisible()) out.push_back(std::dynamic_pointer_cast<GalleryCell>(c));
    return out;
  }

  std::shared_ptr<host::SceneObject> window_;
  std::shared_ptr<host::SceneObject> template_;
  std::shared_ptr<ScrollerView> view_;
  host::lua::State lua_;
};

}  // namespace test
}  // namespace orv
