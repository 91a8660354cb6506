// The list cells: building a cell's node cache over 200 components, against the bare walk that
// collects the same components; and refreshing 10 rows of 5 cells through the Lua show callback,
// against 50 direct calls of the same function reference with the same arguments.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "engine/ui/ugui_label.h"
#include "engine/ui/ugui_sprite.h"
#include "engine/ui_lists/sv_info.h"
#include "engine/ui_lists/ugui_item_child.h"
#include "engine/ui_lists/ugui_item_root.h"
#include "engine/ui_lists/ugui_list_tool.h"
#include "engine/ui_lists/ugui_scroll_view.h"
#include "engine/ui_lists/ugui_scroll_view_function.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/lua/host_bindings.h"
#include "host/lua/lua.h"
#include "host/lua/stack.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "host/ui/canvas.h"
#include "host/ui/canvas_group.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_component_types.h"

namespace orv {
// Declared by hand here, so the signatures have to match the definitions or the link fails.
void BindUGUIItemChild(host::lua::Binder& b);
void BindUGUIItemRoot(host::lua::Binder& b);
void BindUGUISVItemRoot(host::lua::Binder& b);
void BindUGUIScrollView(host::lua::Binder& b);
}  // namespace orv

namespace {

using namespace orv;
using host::RectTransform;
using host::SceneObject;

// Makes a node with a rect transform of the given size; a null parent leaves it at the root.
// transform() is read again after AddComponent because the unchecked cast needs the RectTransform
// to be the object's transform by then.
std::shared_ptr<SceneObject> Node(const std::string& name, const host::Vector2& size,
                                  const std::shared_ptr<SceneObject>& parent) {
  auto o = SceneObject::Create(name);
  if (parent) o->transform()->SetParent(parent->transform(), false);
  o->AddComponent<RectTransform>();
  std::static_pointer_cast<RectTransform>(o->transform())->SetSizeDelta(size);
  return o;
}

// Runs before a benchmark creates its objects, since the reset destroys what lives in the scene.
void ResetHost() {
  host::Host::Reset();
  host::HostLog::SetConsoleEnabled(false);
  host::Screen::SetResolution(800, 600, true);
  host::RegisterUIComponentTypes();
}

// A cell of 50 nodes, each with a rect transform, a widget and a canvas group, one in three with
// a second widget: 200 components.
std::shared_ptr<SceneObject> Cell() {
  auto cell = Node("cell", {60, 50}, nullptr);
  // Starts at 1 for the cell's own rect transform. Each pass then counts four: the node's rect
  // transform, its canvas group, its widget and the rect transform of its group. After 49 passes
  // the count is 197, so a 50th runs and it ends at 201.
  int components = 1;
  for (int i = 0; components < 200; ++i) {
    // A new group is made on each pass, so the names group0 to group4 each occur ten times under
    // the cell, while the node names are unique.
    auto parent = Node("group" + std::to_string(i % 5), {60, 50}, cell);
    auto n = Node("node" + std::to_string(i), {10, 10}, parent);
    ++components;
    n->AddComponent<host::CanvasGroup>();
    ++components;
    if (i % 2 == 0) {
      n->AddComponent<UGUISprite>();
    } else {
      n->AddComponent<UGUILabel>();
    }
    ++components;
    ++components;  // the parent's rect transform
  }
  return cell;
}

void BM_RefCache200(benchmark::State& state) {
  ResetHost();
  auto cell = Cell();
  auto child = cell->AddComponent<UGUIItemChild>();
  for (auto _ : state) {
    child->RefCache();
    benchmark::DoNotOptimize(child->Cache().size());
  }
  // node3 was made with an odd i, so Cell gave it a label; changing the sprite and label
  // alternation there would break this lookup.
  bench::Check(state, child->FindNode("node3", CanGetCompTypes::LABEL).state, "cache missed");
}

void BM_BareSubtreeWalk200(benchmark::State& state) {
  ResetHost();
  auto cell = Cell();
  size_t seen = 0;
  for (auto _ : state) {
    auto comps = cell->GetComponentsInChildren<host::Component>(true);
    // Reading the name through each component's object makes the walk touch what it found. The sum
    // runs on across iterations, so only its being above zero is checked.
    for (const auto& c : comps) seen += c->gameObject()->name().size();
    benchmark::DoNotOptimize(seen);
  }
  bench::Check(state, seen > 0, "walked nothing");
}

struct GridWorld {
  // Declared first so that it is destroyed last: info holds a reference to a Lua function, and has
  // to be released while the state still exists.
  host::lua::State lua;
  std::shared_ptr<SVInfo> info;
  std::shared_ptr<UGUIScrollView> list;
  std::shared_ptr<UGUIScrollViewFunction> engine;

  GridWorld() {
    ResetHost();
    {
      host::lua::Binder h(lua.L(), "host");
      for (auto* bind : {&host::BindObject, &host::BindSceneObject, &host::BindComponent,
                         &host::BindTransform, &host::BindRectTransform})
        bind(h);
    }
    host::lua::Binder b(lua.L());
    for (auto* bind :
         {&BindUGUIItemChild, &BindUGUIItemRoot, &BindUGUISVItemRoot, &BindUGUIScrollView})
      bind(b);
    // The function only counts its calls, so the benchmarks time the crossing into Lua rather than
    // work done there, and the count shows whether each cell was reached.
    luaL_dostring(lua.L(),
                  "calls = 0 function show(cell, r, i, row, item, sv) calls = calls + 1 end");
    auto canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<host::Canvas>();
    auto window = Node("window", {300, 600}, canvas);
    auto cell = Node("cell", {50, 50}, window);
    info = std::make_shared<SVInfo>();
    auto config = std::make_shared<SVItemConfig>();
    config->SetTemplate(cell);
    info->SVItemConfigs.push_back(config);
    info->SetParent(window);
    info->itemCountPerRow = 5;
    // 50 items at 5 per row make the ten rows, 0 to 9, that the refresh benchmark asks for.
    info->totalMaxCount = 50;
    info->moveAxis = MoveAxisDirection::TopToBottom;
    lua_getglobal(lua.L(), "show");
    info->OnUpdateFunctionShow = host::lua::FunctionRef::FromStack(lua.L(), -1);
    // Removes the function that lua_getglobal pushed, leaving the stack as it was.
    lua_pop(lua.L(), 1);
    list = UGUIListTool::CreateSVComponent(info);
    list->Show();
    // A frame runs before the engine is fetched. Calls made while the list is being built land
    // before either benchmark reads its starting count.
    host::Host::Frame(0.05);
    engine = list->ScrollViewFunction();
  }
  ~GridWorld() {
    // The list's data is cleared while the host objects still exist; the reset then destroys
    // those, and the Lua state goes last, with the members.
    info->Clear();
    host::Host::Reset();
  }
  double Calls() {
    lua_getglobal(lua.L(), "calls");
    const double n = lua_tonumber(lua.L(), -1);
    lua_pop(lua.L(), 1);
    return n;
  }
};

void BM_RefreshTenRowsThroughLua(benchmark::State& state) {
  GridWorld w;
  auto layout = w.list->GetScrollView();
  const double before = w.Calls();
  bool all = true;
  for (auto _ : state)
    for (int r = 0; r < 10; ++r)
      all &= layout->OnGetItemByIndexNoActive(w.engine.get(), r) != nullptr;
  bench::Check(state, all && w.Calls() - before == 50.0 * state.iterations(), "rows missed");
}

void BM_FiftyDirectCalls(benchmark::State& state) {
  GridWorld w;
  auto item = w.engine->GetShownItemByIndex(0);
  auto row = item->GetComponent<UGUIItemRoot>();
  // Needs row 0 to be shown and filled already, which the constructor's frame provides. The same
  // cell is passed in all 50 calls; only the cell index i % 5 varies.
  auto cell = row->itemList[0];
  const double before = w.Calls();
  for (auto _ : state)
    for (int i = 0; i < 50; ++i)
      w.info->OnUpdateFunctionShow.Call(cell, 0, i % 5, row, item, w.list);
  bench::Check(state, w.Calls() - before == 50.0 * state.iterations(), "calls missed");
}

BENCHMARK(BM_RefCache200);
BENCHMARK(BM_BareSubtreeWalk200);
BENCHMARK(BM_RefreshTenRowsThroughLua);
BENCHMARK(BM_FiftyDirectCalls);

}  // namespace
