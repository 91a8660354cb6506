#include "engine/core/lua_binder.h"

#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/instance_registry.h"
#include "host/math/math_lua.h"

namespace orv {

void LuaBinder::Bind(lua_State*) {
  binder_delgate_dic.reserve(240);
  if (BindingList != nullptr) BindingList();
}

void LuaBinder::Add(LuaBindDelegate registration, std::string module) {
  for (const auto& e : binder_delgate_dic) {
    if (e.registration == registration) return;
  }
  // The first entry makes the list: from then on a fresh engine empties it.
  if (binder_delgate_dic.empty()) InstanceRegistry::Register(&Reset);
  binder_delgate_dic.push_back({registration, std::move(module)});
}

void LuaBinder::FrameRegister() {
  if (register_over) return;
  if (RegisterCount == -1) {
    RegisterCount = static_cast<int>(binder_delgate_dic.size());
    InstanceRegistry::Register(&Reset);
  }
  lua_State* L = LuaScriptMgr::Instance().L();
  int start = frame_resister_count;
  for (int i = 0; i < kPerFrame; ++i) {
    int n = start + i;
    if (n >= RegisterCount) break;
    const Entry& e = binder_delgate_dic[static_cast<size_t>(n)];
    if (e.module.empty()) {
      host::lua::Binder b(L);
      e.registration(b);
    } else {
      host::lua::Binder b(L, e.module);
      e.registration(b);
    }
    ++frame_resister_count;
  }
  // Progress is compared with the count fixed at the first call, so entries added later can
  // neither be registered by the pacing nor keep it from finishing.
  if (frame_resister_count >= RegisterCount) register_over = true;
}

bool LuaBinder::RegisterAllStep() {
  if (register_over) return true;
  FrameRegister();
  return false;
}

void LuaBinder::RegisterStartupTypes(lua_State* L) {
  // The host's value types (vectors, quaternion, colour), as globals like the scripts expect.
  host::lua::Binder b(L);
  host::BindMathValues(b);
}

void LuaBinder::Reset() {
  binder_delgate_dic.clear();
  register_over = false;
  RegisterCount = -1;
  frame_resister_count = 0;
}

}  // namespace orv
