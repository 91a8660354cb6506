#pragma once
// The list of Lua bindings and their paced registration: Bind fills the list once (from the one
// list of bindings, which the driver installs as BindingList when it starts), then FrameRegister
// runs up to 6 pending registrations per call, each into its module table (the global table when
// the module name is empty). The registration routine (RegisterAllStep, resumed once per frame)
// adds 6 more per frame while it runs.
// Main thread only.

#include <string>
#include <vector>

#include "host/lua/binder.h"

namespace orv {

class LuaBinder {
 public:
  using LuaBindDelegate = void (*)(host::lua::Binder&);
  // Adds every registration, in order (Add); the driver's list is LuaBindings::Fill.
  using BindingListDelegate = void (*)();
  struct Entry {
    LuaBindDelegate registration;
    std::string module;  // empty: the global table
  };
  static constexpr int kPerFrame = 6;

  // The one list of bindings, installed by the driver when it starts; kept across Reset. Without
  // one, Bind adds nothing.
  static inline BindingListDelegate BindingList = nullptr;

  // Fills the list from the one list of bindings; the state is not used.
  static void Bind(lua_State* L);
  // Appends one entry (a registration already listed keeps its first place).
  static void Add(LuaBindDelegate registration, std::string module);
  static void FrameRegister();
  // One resumption of the registration routine: true when it has ended.
  static bool RegisterAllStep();
  // Value types and other helpers every state needs before any script runs (the host's).
  static void RegisterStartupTypes(lua_State* L);
  // Empties the list and the progress (a fresh engine; listed in the InstanceRegistry once the
  // list or the progress is first made).
  static void Reset();

  static inline std::vector<Entry> binder_delgate_dic;
  static inline bool register_over = false;
  static inline int RegisterCount = -1;
  static inline int frame_resister_count = 0;
};

}  // namespace orv
