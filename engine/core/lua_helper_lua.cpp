#include "engine/core/lua_helper.h"
#include "engine/core/lua_loader.h"
#include "engine/foundation/common_proxy.h"

namespace orv {
namespace {

void ClearLuaPak() { LuaLoader::Instance().ClearLuaPak(); }

}  // namespace

void BindLuaHelper(host::lua::Binder& b) {
  b.Class<LuaHelper>("LuaHelper")
      .Static<&LuaHelper::IsFunctionExist>("IsFunctionExist")
      .Static<&LuaHelper::DoLuaString>("DoLuaString")
      .Static<&LuaHelper::PrintLuaTraceBack>("PrintLuaTraceBack")
      .Static<&LuaHelper::GetEngineVersion>("GetEngineVersion")
      .Static<&LuaHelper::Action>("Action")
      .Static<&LuaHelper::VoidDelegateFromLuaFunction>("VoidDelegateFromLuaFunction")
      .Static<&LuaHelper::IsMemExist>("IsMemExist")
      .Static<&LuaHelper::UnloadUnusedAssets>("UnloadUnusedAssets")
      .Static<&LuaHelper::GetMemoryVail>("GetMemoryVail")
      .Static<&ClearLuaPak>("ClearLuaPak")
      .Static<&CommonProxy::SetGCDelayTime>("SetGCDelayTime")
      .Static<&CommonProxy::SetGCWeightThreshold>("SetGCWeightThreshold")
      .Static<&LuaHelper::GetComponent>("GetComponent")
      .Static<&LuaHelper::GetAllChild>("GetAllChild")
      .Raw("ObjectIsExisted", [](lua_State* L) {
        lua_pushboolean(L, !host::lua::IsNullValue(L, 1));
        return 1;
      });
}

}  // namespace orv
