#include "engine/core/lua_helper.h"

#include <stdexcept>

#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/common_proxy.h"
#include "engine/log/q_log.h"
#include "host/assets/asset_bundle.h"
#include "host/loop/async_operation.h"

namespace orv {

const std::map<std::string, bool>& LuaHelper::functionExistDic() {
  static const std::map<std::string, bool> dic = {{"ClearMainRoleScenodesPool", true}};
  return dic;
}

bool LuaHelper::IsFunctionExist(const std::string& functionName) {
  auto it = functionExistDic().find(functionName);
  return it != functionExistDic().end() && it->second;
}

void LuaHelper::DoLuaString(const std::string& s) { LuaScriptMgr::Instance().DoString(s); }

void LuaHelper::PrintLuaTraceBack() { LuaScriptMgr::Instance().CallLuaFunction("PrintDebugTrace"); }

std::function<void()> LuaHelper::Action(host::lua::FunctionRef func) {
  if (!func) return nullptr;
  return [func] { func.Call(); };
}

std::function<void()> LuaHelper::VoidDelegateFromLuaFunction(host::lua::FunctionRef func) {
  return Action(std::move(func));
}

bool LuaHelper::IsMemExist(const std::string& className, const std::string& pn) {
  if (pn.empty()) return false;
  lua_State* L = LuaScriptMgr::Instance().L();
  host::lua::StateCore* core = host::lua::StateCore::From(L);
  if (core == nullptr) return false;
  for (const auto& [type, cls] : core->classes) {
    if (cls->name != className) continue;
    host::lua::StackGuard guard(L);
    for (int ref : {cls->table_ref, cls->getters_ref}) {
      if (ref == LUA_NOREF) continue;
      lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
      lua_getfield(L, -1, pn.c_str());
      bool found = !lua_isnil(L, -1);
      guard.Restore();
      if (found) return true;
    }
    return false;
  }
  return false;
}

std::shared_ptr<host::Component> LuaHelper::GetComponent(
    const std::shared_ptr<host::SceneObject>& obj, const std::string& classname) {
  if (!host::Alive(obj)) return nullptr;
  return obj->GetComponent(classname);
}

std::vector<std::shared_ptr<host::Transform>> LuaHelper::GetAllChild(
    const std::shared_ptr<host::SceneObject>& obj) {
  std::vector<std::shared_ptr<host::Transform>> out;
  if (!host::Alive(obj)) return out;
  for (const auto& child : obj->transform()->children()) out.push_back(child->transform());
  return out;
}

float LuaHelper::GetMemoryVail() {
  if (!MemoryVailFun) throw std::runtime_error("no device memory query");
  return MemoryVailFun();
}

void LuaHelper::UnloadUnusedAssets() {
  QLog::Log("KeyPath: LuaHelper do UnloadUnusedAssets and GC");
  CommonProxy::DoUnloadUnusedAssets(false);
  // The request alone unloads nothing; the scripts ask for the unload itself, and the collection
  // follows once it completes.
  std::shared_ptr<host::AsyncOperation> op = host::AssetBundle::UnloadUnusedAssets();
  if (op) {
    op->OnCompleted([](host::AsyncOperation& done) {
      if (done.isDone()) CommonProxy::DoGCCollect();
    });
  }
}

}  // namespace orv
