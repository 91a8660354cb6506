/*
 * Extends the list fixture with a Lua state and the objects a grid needs, so tests can drive the
 * list from C++ and see its callbacks from Lua. SetUp binds the types, defines the callbacks, then
 * builds the window and cell. A test calls Info, may change the result, passes it to Create and
 * shows the list, or lets Make do it all. The callbacks write to a Lua table that Log reads and
 * empties. All Lua helpers share the one state and leave its stack as they found it.
 */
#pragma once
// A grid list made as the logic makes one: a window "window" (200 x 300) on the canvas with a
// cell template "cell" (60 x 50, a "title" label and an "icon" sprite), an SVInfo over it with
// Lua callbacks that append one line per call to the Lua table `log`, the list made by
// UGUITool.CreateSVComponent. The Lua state has the list's bindings.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/ugui_label.h"
#include "engine/ui/ugui_sprite.h"
#include "engine/ui_lists/sv_info.h"
#include "engine/ui_lists/ugui_list_tool.h"
#include "engine/ui_lists/ugui_scroll_view.h"
#include "engine/ui_lists/ugui_scroll_view_function.h"
#include "host/lua/binder.h"
#include "host/lua/host_bindings.h"
#include "host/lua/stack.h"
#include "host/lua/stack_guard.h"
#include "host/lua/state.h"
#include "host/math/math_lua.h"
#include "tests/engine/ui_lists/list_fixture.h"

namespace orv {

// Declared in orv rather than in test, so that they name the functions defined there; SetUp hands
// them to its binders.
void BindUGUISVInitConfig(host::lua::Binder& b);
void BindUGUISVItemRoot(host::lua::Binder& b);
void BindUGUIItemChild(host::lua::Binder& b);
void BindUGUIItemRoot(host::lua::Binder& b);
void BindSVInfo(host::lua::Binder& b);
void BindSVItemConfig(host::lua::Binder& b);
void BindSVItemNodes(host::lua::Binder& b);
void BindSVItemNodesCompInfo(host::lua::Binder& b);
void BindUGUIScrollView(host::lua::Binder& b);
void BindUGUIScrollViewFunction(host::lua::Binder& b);
void BindUGUIScrollViewBase(host::lua::Binder& b);
void BindUGUIScrollPageView(host::lua::Binder& b);
void BindScrollControl(host::lua::Binder& b);
void BindScrollViewEffectIdentify(host::lua::Binder& b);
void BindUGUITool(host::lua::Binder& b);
void BindUGUIListTool(host::lua::Binder& b);

namespace test {

// Defaults give 10 items at 3 per row: three full rows and a fourth with one item. Designated
// initialisers such as {.count = 300} must follow the field order here.
struct GridOptions {
  int per_row = 3;
  int count = 10;
  MoveAxisDirection axis = MoveAxisDirection::TopToBottom;
  host::Vector2 gap{5, 0};
  float padding = 0;
};

class GridFixture : public ListFixture {
 protected:
  void SetUp() override {
    // The base goes first because Node("window", ...) below needs its root_.
    ListFixture::SetUp();
    {
      host::lua::Binder g(lua_.L());
      host::BindMathValues(g);
    }
    {
      host::lua::Binder h(lua_.L(), "host");
      // Every function in the braces needs the same signature, as the loop deduces a single
      // pointer type from them.
      for (auto* bind : {&host::BindObject, &host::BindSceneObject, &host::BindComponent,
                         &host::BindTransform, &host::BindRectTransform, &host::BindCanvasGroup})
        bind(h);
    }
    {
      host::lua::Binder b(lua_.L());
      for (auto* bind :
           {&BindUGUISVInitConfig, &BindUGUISVItemRoot, &BindUGUIItemChild, &BindUGUIItemRoot,
            &BindSVInfo, &BindSVItemConfig, &BindSVItemNodes, &BindUGUIScrollView,
            &BindUGUIScrollViewFunction,
            &BindUGUIScrollViewBase, &BindUGUIScrollPageView, &BindScrollControl,
            &BindScrollViewEffectIdentify, &BindUGUITool, &BindUGUIListTool})
        bind(b);
    }
    {
      // Bound apart from the array above because it needs a binder carrying the name SVItemNodes.
      host::lua::Binder n(lua_.L(), "SVItemNodes");
      BindSVItemNodesCompInfo(n);
    }
    // Must run before Info, which fetches show and hide by name. A hide with r 2, i 7 and an item
    // logs "hide 2 7 true"; a show line ends in true only if both item and sv arrived.
    Run(R"(
      log = {}
      function show(cell, r, i, row, item, sv)
        log[#log + 1] = string.format('show %d %d %s %d %s', r, i, cell.gameObject.name,
                                      row.index, tostring(item ~= nil and sv ~= nil))
      end
      function hide(cell, r, i, row, item)
        log[#log + 1] = string.format('hide %d %d %s', r, i, tostring(item ~= nil))
      end
    )");
    window_ = Node("window", {200, 300}, root_);
    template_ = Node("cell", {60, 50}, window_);
    Node("title", {60, 20}, template_)->AddComponent<UGUILabel>();
    Node("icon", {20, 20}, template_)->AddComponent<UGUISprite>();
  }
  void TearDown() override {
    // Null when a test never called Create.
    if (info_) info_->Clear();
    ListFixture::TearDown();
  }

  void Run(const std::string& code) {
    host::lua::StackGuard guard(lua_.L());
    std::string error;
    // A compile or runtime error fails the test with Lua's message but does not stop it; the delta
    // check also fails a chunk that leaves values on the stack.
    EXPECT_TRUE(lua_.DoBuffer(code, "=test", &error)) << error;
    EXPECT_EQ(guard.Delta(), 0);
  }
  template <typename T>
  void SetGlobal(const char* name, const std::shared_ptr<T>& value) {
    host::lua::StackGuard guard(lua_.L());
    host::lua::Push(lua_.L(), value);
    lua_setglobal(lua_.L(), name);
  }
  host::lua::TableRef Table(const char* global) {
    lua_getglobal(lua_.L(), global);
    // The reference is taken while the value is still on the stack, then the pop restores the
    // height. A global that does not exist is pushed as nil, so define it with Run first.
    auto t = host::lua::TableRef::FromStack(lua_.L(), -1);
    lua_pop(lua_.L(), 1);
    return t;
  }
  host::lua::FunctionRef Fn(const char* global) {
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
    // The callbacks look up the global log on each call, so they write to the new table from here
    // on.
    Run("log = {}");
    return lines;
  }

  std::shared_ptr<SVInfo> Info(const GridOptions& opt = {}) {
    auto info = std::make_shared<SVInfo>();
    auto config = std::make_shared<SVItemConfig>();
    config->SetTemplate(template_);
    config->itemXYPandding = opt.gap;
    config->itemPandding = opt.padding;
    // The only config, so tests reach it as SVItemConfigs[0].
    info->SVItemConfigs.push_back(config);
    info->SetParent(window_);
    info->itemCountPerRow = opt.per_row;
    info->totalMaxCount = opt.count;
    info->moveAxis = opt.axis;
    info->OnUpdateFunctionShow = Fn("show");
    info->OnUpdateFunctionHide = Fn("hide");
    return info;
  }
  // Creates the list over `info` (not yet shown).
  void Create(const std::shared_ptr<SVInfo>& info) {
    // Stored before the list is made, so TearDown clears the info even if creation fails.
    info_ = info;
    facade_ = UGUIListTool::CreateSVComponent(info);
    ASSERT_TRUE(facade_);
    engine_ = facade_->ScrollViewFunction();
    ASSERT_TRUE(engine_);
  }
  void Make(const GridOptions& opt = {}) {
    Create(Info(opt));
    facade_->Show();
  }

  std::shared_ptr<host::SceneObject> window_;
  std::shared_ptr<host::SceneObject> template_;
  std::shared_ptr<SVInfo> info_;
  // Declared last, so destroyed before the other members here; the Clear in TearDown still runs
  // with the state open.
  host::lua::State lua_;
};

}  // namespace test
}  // namespace orv
