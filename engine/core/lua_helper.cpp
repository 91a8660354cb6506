/*
 * Implements the helper calls that scripts reach through the bindings. Most work through the one
 * Lua state of LuaScriptMgr: running text, calling a global function, or looking up bound classes.
 * The component searches share a chain: FindEngineClass turns a name into class information,
 * FindInChildren starts the walk, and Collect gathers the components that IsOfClass accepts. The
 * callback makers wrap a Lua function in a C++ callable.
 */
#include "engine/core/lua_helper.h"

#include <stdexcept>

#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/common_proxy.h"
#include "engine/log/q_log.h"
#include "host/assets/asset_bundle.h"
#include "host/lua/object.h"
#include "host/lua/state.h"
#include "host/loop/async_operation.h"

namespace orv {

const std::map<std::string, bool>& LuaHelper::functionExistDic() {
  static const std::map<std::string, bool> dic = {{"ClearMainRoleScenodesPool", true}};
  return dic;
}

// A name that is not in the table counts as absent, and a listed one still needs the value true.
bool LuaHelper::IsFunctionExist(const std::string& functionName) {
  auto it = functionExistDic().find(functionName);
  return it != functionExistDic().end() && it->second;
}

void LuaHelper::DoLuaString(const std::string& s) { LuaScriptMgr::Instance().DoString(s); }

void LuaHelper::PrintLuaTraceBack() { LuaScriptMgr::Instance().CallLuaFunction("PrintDebugTrace"); }

std::function<void()> LuaHelper::Action(host::lua::FunctionRef func) {
  // An empty reference gives an empty callback, which the receiver can test, instead of one that
  // would fail when called.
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
    // The first class with a matching name settles the answer, so a second class of the same name
    // is not looked at.
    if (cls->name != className) continue;
    host::lua::StackGuard guard(L);
    // Methods sit in the class table and properties in the getters table, so both are tried. Each
    // round pushes two values, the table and the field, and the guard takes them off before the
    // next.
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

namespace {

bool IsFirstPassName(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "UIDepth",     "UIRayListen",      "UILineRenderer", "CSizeFitter",
      "GearParent",  "LuaScriptMgr",     "ScreenShotManager", "WaterCamera"};
  // Two prefixes cover whole families, while the other names must match exactly: "UGUIText" and
  // "UIDepth" count, "UIDepthPanel" does not.
  if (name.starts_with("UGUI") || name.starts_with("USRT")) return true;
  for (auto n : kNames) {
    if (n == name) return true;
  }
  return false;
}

// Whether the component's class is `target` or derives from it, by the bound class graph.
bool IsOfClass(const host::Component& c, const host::lua::ClassInfo* target,
               const host::lua::StateCore& core) {
  // Walks up the bases with an explicit stack, as a class may have several. A component whose own
  // class is not bound leaves the stack empty and matches nothing.
  std::vector<const host::lua::ClassInfo*> todo;
  if (const host::lua::ClassInfo* own = core.Find(typeid(c))) todo.push_back(own);
  while (!todo.empty()) {
    const host::lua::ClassInfo* ci = todo.back();
    todo.pop_back();
    if (ci == target) return true;
    for (const auto& [base, up] : ci->bases) todo.push_back(base);
  }
  return false;
}

void Collect(const host::SceneObject& o, const host::lua::ClassInfo* target,
             const host::lua::StateCore& core, bool first,
             std::vector<std::shared_ptr<host::Component>>& out) {
  // An inactive object adds nothing itself, but the walk still goes on to its children, each of
  // which is tested on its own.
  if (o.activeInHierarchy()) {
    for (const auto& c : o.components()) {
      if (!c || c->destroyed() || !IsOfClass(*c, target, core)) continue;
      out.push_back(c);
      if (first) return;
    }
  }
  for (const auto& child : o.transform()->children()) {
    if (!child) continue;
    Collect(*child, target, core, first, out);
    // With first set, a non-empty list means a hit below this child, so the search unwinds. This
    // relies on the caller passing an empty list.
    if (first && !out.empty()) return;
  }
}

// The bound class of an engine-layer name, none for the first-pass and host classes.
const host::lua::ClassInfo* FindEngineClass(const std::string& classname) {
  if (classname.empty()) return nullptr;
  const size_t dot_at = classname.rfind('.');
  // For "CookieManagerSpace.CookieManager" this is "CookieManager"; a name without a dot is used
  // whole.
  const std::string last = classname.substr(dot_at == std::string::npos ? 0 : dot_at + 1);
  if (IsFirstPassName(last)) return nullptr;
  lua_State* L = LuaScriptMgr::Instance().L();
  host::lua::StateCore* core = host::lua::StateCore::From(L);
  if (core == nullptr) return nullptr;
  const int top = lua_gettop(L);
  // The global path of the name, one table at a time.
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  // With "CookieManagerSpace.CookieManager" the first round takes 18 characters up to the dot, and
  // the second starts at 19 and takes the rest. Each round replaces the table on top of the stack
  // with the field found in it.
  for (size_t start = 0;;) {
    const size_t dot = classname.find('.', start);
    const std::string part = classname.substr(start, dot == std::string::npos ? dot : dot - start);
    // The table test comes before the field read because indexing nil or a number would raise a
    // Lua error. An empty part, as in "A..B", ends the search too.
    if (part.empty() || !lua_istable(L, -1)) {
      lua_settop(L, top);
      return nullptr;
    }
    lua_getfield(L, -1, part.c_str());
    lua_remove(L, -2);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  const host::lua::ClassInfo* found = nullptr;
  if (lua_istable(L, -1)) {
    for (const auto& [type, cls] : core->classes) {
      if (cls->name != last) continue;
      // The short name alone is not proof, since another namespace could hold the same one. Only
      // the class whose own table is the very table found by the path is accepted.
      lua_rawgeti(L, LUA_REGISTRYINDEX, cls->table_ref);
      const bool same = lua_rawequal(L, -1, -2) != 0;
      lua_pop(L, 1);
      if (same) {
        found = cls.get();
        break;
      }
    }
  }
  lua_settop(L, top);
  return found;
}

std::vector<std::shared_ptr<host::Component>> FindInChildren(
    const std::shared_ptr<host::SceneObject>& obj, const host::lua::ClassInfo* target,
    bool first) {
  std::vector<std::shared_ptr<host::Component>> found;
  auto* core = host::lua::StateCore::From(LuaScriptMgr::Instance().L());
  // Dereferences obj, so callers check that it is alive first.
  if (core) Collect(*obj, target, *core, first, found);
  return found;
}

}  // namespace

bool LuaHelper::IsEngineType(const std::string& classname) {
  return FindEngineClass(classname) != nullptr;
}

std::shared_ptr<host::Component> LuaHelper::GetComponentInChildren(
    const std::shared_ptr<host::SceneObject>& obj, const std::string& classname) {
  if (!host::Alive(obj)) return nullptr;
  const host::lua::ClassInfo* target = FindEngineClass(classname);
  if (target == nullptr) return nullptr;
  auto found = FindInChildren(obj, target, true);
  return found.empty() ? nullptr : found.front();
}

std::optional<std::vector<std::shared_ptr<host::Component>>> LuaHelper::GetComponentsInChildren(
    const std::shared_ptr<host::SceneObject>& obj, const std::string& classname) {
  if (!host::Alive(obj)) return std::nullopt;
  const host::lua::ClassInfo* target = FindEngineClass(classname);
  // An unknown class gives no list at all, whereas a known class without any match gives an empty
  // list.
  if (target == nullptr) return std::nullopt;
  return FindInChildren(obj, target, false);
}

WWWLoaderBatch::BatchComplete LuaHelper::BachDelegate(host::lua::FunctionRef func) {
  if (!func) return nullptr;
  return [func](const std::shared_ptr<WWWLoaderBatch>& batch) { func.Call(batch); };
}

std::vector<std::shared_ptr<host::Transform>> LuaHelper::GetAllChild(
    const std::shared_ptr<host::SceneObject>& obj) {
  std::vector<std::shared_ptr<host::Transform>> out;
  if (!host::Alive(obj)) return out;
  for (const auto& child : obj->transform()->children()) out.push_back(child->transform());
  return out;
}

float LuaHelper::GetMemoryVail() {
  // Scripts see a raised error here, not a made-up number they could mistake for low memory.
  if (!MemoryVailFun) throw std::runtime_error("no device memory query");
  return MemoryVailFun();
}

void LuaHelper::UnloadUnusedAssets() {
  QLog::Log("KeyPath: LuaHelper do UnloadUnusedAssets and GC");
  CommonProxy::DoUnloadUnusedAssets(false);
  // The request alone unloads nothing; the scripts ask for the unload itself, and the collection
  // follows once it completes.
  std::shared_ptr<host::AsyncOperation> op = host::AssetBundle::UnloadUnusedAssets();
  // Without an operation there is nothing to wait for, and no collection is started from here.
  if (op) {
    op->OnCompleted([](host::AsyncOperation& done) {
      if (done.isDone()) CommonProxy::DoGCCollect();
    });
  }
}

}  // namespace orv
