// One click dispatched by a pointer-event listener to four Lua handlers, against calling the
// same four function references directly with the same arguments (event data, object). Each
// handler adds 1 to a Lua counter; after the timed loop the counter must equal four calls per
// iteration on both sides, so a broken road cannot report a fast time. The ratio is the cost of
// the listener's bookkeeping (interval check, id lists, handler lookup, form flags).

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/ui/ugui_event_listener.h"
#include "host/loop/host.h"
#include "host/lua/host_bindings.h"
#include "host/lua/lua.h"
#include "host/ui/image.h"

namespace {

using namespace orv;

struct World {
  host::lua::State lua;
  std::shared_ptr<host::SceneObject> go;
  std::shared_ptr<UGUIEventListener> listener;
  std::vector<host::lua::FunctionRef> fns;
  std::shared_ptr<host::PointerEventData> data;

  World() {
    host::Host::Reset();
    host::lua::Binder b(lua.L(), "host");
    for (auto* bind : {&host::BindObject, &host::BindSceneObject, &host::BindComponent,
                       &host::BindTransform, &host::BindEvents})
      bind(b);
    luaL_dostring(lua.L(), "acc = 0 function h(d, o) if o then acc = acc + 1 end end");
    go = host::SceneObject::Create("button");
    go->AddComponent<host::Image>();
    listener = UGUIEventListener::Get(go);
    for (int i = 0; i < 4; ++i) {
      lua_getglobal(lua.L(), "h");
      fns.push_back(host::lua::FunctionRef::FromStack(lua.L(), -1));
      lua_pop(lua.L(), 1);
      listener->SetClickEventHandler(true, 0, fns.back());
    }
    data = std::make_shared<host::PointerEventData>(nullptr);
    data->clickCount = 1;
  }
  ~World() { host::Host::Reset(); }
  double Acc() {
    lua_getglobal(lua.L(), "acc");
    const double acc = lua_tonumber(lua.L(), -1);
    lua_pop(lua.L(), 1);
    return acc;
  }
};

void BM_ListenerClickFourLuaHandlers(benchmark::State& state) {
  World w;
  for (auto _ : state) w.listener->OnPointerClick(*w.data);
  bench::Check(state, w.Acc() == 4.0 * static_cast<double>(state.iterations()), "calls missed");
  state.SetItemsProcessed(state.iterations());
}

void BM_FourFunctionRefCalls(benchmark::State& state) {
  World w;
  for (auto _ : state) {
    for (const auto& f : w.fns) f.Call(w.data, w.go);
  }
  bench::Check(state, w.Acc() == 4.0 * static_cast<double>(state.iterations()), "calls missed");
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ListenerClickFourLuaHandlers);
BENCHMARK(BM_FourFunctionRefCalls);

}  // namespace
