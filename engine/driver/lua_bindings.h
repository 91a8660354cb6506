#pragma once
// The one list of what Lua can see (lua_bindings.cpp), in registration order. The driver installs
// it as LuaBinder::BindingList when it starts.

namespace orv::LuaBindings {

// Adds every registration to the binder's list (LuaBinder::Add), in order.
void Fill();

}  // namespace orv::LuaBindings
