/*
 * Gives bound C++ classes their Lua form: a class table and an instance metatable, held by
 * registry references in a ClassInfo. A Binder picks a target table, MakeClass or MakeValueClass
 * creates the class there, and the templates in binder.h fill its tables with closures. Generated
 * closures carry a CallSite, which names the member in errors. The factory chunks capture tables
 * by reference, so members added later are found without rebuilding the functions.
 */
#include "host/lua/binder.h"

#include <cstring>

namespace orv::host::lua {
namespace {

// Instance __index / __newindex and the class table's static access, as Lua closures so that
// LuaJIT traces through member lookups (a C __index would cost a C call on every method access).
constexpr const char* kIndexFactory = R"(
local methods, getters = ...
return function(self, k)
  local m = methods[k]
  if m ~= nil then return m end
  local g = getters[k]
  if g ~= nil then return g(self) end
  return nil
end)";

// Level 2 in error() blames the script line that made the assignment, not this function.
constexpr const char* kNewIndexFactory = R"(
local setters, cname = ...
return function(self, k, v)
  local s = setters[k]
  if s ~= nil then return s(self, v) end
  error(cname .. ": no writable property '" .. tostring(k) .. "'", 2)
end)";

// Returns the reader first and the writer second. Both run only for keys absent from the class
// table, and they call accessors without a self. The writer needs rawset because a plain
// assignment would call it again.
constexpr const char* kStaticIndexFactory = R"(
local getters, setters = ...
return function(t, k)
  local g = getters[k]
  if g ~= nil then return g() end
  return nil
end, function(t, k, v)
  local s = setters[k]
  if s ~= nil then return s(v) end
  rawset(t, k, v)
end)";

// Runs a factory chunk with `nargs` arguments on the stack; leaves `nres` results.
void RunFactory(lua_State* L, const char* code, int nargs, int nres) {
  if (luaL_loadstring(L, code) != 0) throw std::logic_error(lua_tostring(L, -1));
  // The chunk was loaded above its arguments and must sit below them for lua_call: with nargs 2,
  // the stack a, b, chunk becomes chunk, a, b.
  lua_insert(L, -nargs - 1);
  lua_call(L, nargs, nres);
}

// Runs the destructor only, since Lua frees the userdata's memory itself.
int GcBox(lua_State* L) {
  auto* box = static_cast<ObjectBox*>(lua_touserdata(L, 1));
  box->~ObjectBox();
  return 0;
}

int BoxToString(lua_State* L) {
  auto* box = ToBox(L, 1);
  if (box == nullptr) return 0;
  lua_pushfstring(L, "%s: %p%s", box->cls->name.c_str(), box->key, box->ptr ? "" : " (released)");
  return 1;
}

int NewRef(lua_State* L) {
  lua_newtable(L);
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

}  // namespace

namespace detail {

// Leaves one string on the stack, prefixed with the position of the calling script code, ready for
// lua_error.
void PushErrorMessage(lua_State* L, const CallSite* site, const std::exception& e) {
  std::string msg;
  if (auto* arg = dynamic_cast<const ArgError*>(&e)) {
    // Stack index 1 of a method is self, so a bad value at index 2 is reported as argument #1, and
    // a result of 0 means self was wrong.
    int index = site->method ? arg->index() - 1 : arg->index();
    if (site->method && index == 0) {
      msg = std::string(site->name) + ": bad self (" + e.what() + ")";
    } else {
      msg =
          "bad argument #" + std::to_string(index) + " to '" + site->name + "' (" + e.what() + ")";
    }
  } else {
    msg = std::string(site->name) + ": " + e.what();
  }
  luaL_where(L, 1);
  lua_pushlstring(L, msg.data(), msg.size());
  lua_concat(L, 2);
}

// Tries overloads in the order they were bound and runs the first match, so an earlier, looser
// signature hides a later one. The overload is called as a plain C function, so it still sees this
// closure's upvalues.
int Dispatch(lua_State* L) {
  auto* site = static_cast<const CallSite*>(lua_touserdata(L, lua_upvalueindex(1)));
  auto* set = static_cast<const ClassInfo::OverloadSet*>(lua_touserdata(L, lua_upvalueindex(2)));
  for (const auto& o : set->list) {
    if (o.match(L)) return o.call(L);
  }
  // The overload's own guard reads upvalue 1 as its site, so the closure layout matches.
  std::string name = set->qualified;
  // Keeps what follows the last dot: "Transform.Find" gives "Find".
  size_t dot = name.rfind('.');
  std::string method = dot == std::string::npos ? name : name.substr(dot + 1);
  int given = lua_gettop(L) - (site->method ? 1 : 0);
  lua_pushfstring(L, "no overload for method '%s' takes '%d' arguments", method.c_str(), given);
  luaL_where(L, 1);
  lua_insert(L, -2);
  lua_concat(L, 2);
  return lua_error(L);
}

// Until the first property is bound, __index is the class table itself, which needs no function
// call. This swaps in the closure that looks at methods first, then getters; the flag makes repeat
// calls do nothing.
void IndexWithGetters(lua_State* L, ClassInfo* cls) {
  if (cls->index_by_function) return;
  cls->index_by_function = true;
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatable_ref);
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->table_ref);
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->getters_ref);
  RunFactory(L, kIndexFactory, 2, 1);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
}

// Existing entries in the target win, so a class keeps its own members and, with several bases,
// those of the base declared first. Raw access keeps the class table's static property functions
// from running during the copy.
void CopyMissing(lua_State* L, int from_ref, int to_ref) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, to_ref);
  lua_rawgeti(L, LUA_REGISTRYINDEX, from_ref);
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    lua_pushvalue(L, -2);
    // The stack is target, source, key, value, key copy, which puts the target at -5.
    lua_rawget(L, -5);
    bool missing = lua_isnil(L, -1);
    lua_pop(L, 1);
    if (missing) {
      // lua_rawset consumes a key and a value, so the key is duplicated to leave one for the next
      // lua_next.
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, -5);
    } else {
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 2);
}

// Lua does not own light userdata, so the site must outlive the closure; NewSite stores it for the
// life of the process.
void PushSiteClosure(lua_State* L, CallSite* site, lua_CFunction guard) {
  lua_pushlightuserdata(L, site);
  lua_pushcclosure(L, guard, 1);
}

void SetSiteClosure(lua_State* L, int table_ref, const char* key, CallSite* site,
                    lua_CFunction guard) {
  SetRefField(L, table_ref, key, [&] { PushSiteClosure(L, site, guard); });
}

}  // namespace detail

Binder::Binder(lua_State* L) : L_(L), core_(StateCore::From(L)) {
  if (core_ == nullptr) throw std::logic_error("Binder needs a state made by host::lua::State");
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  target_ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

Binder::Binder(lua_State* L, std::string_view module)
    : L_(L), core_(StateCore::From(L)), module_(module) {
  if (core_ == nullptr) throw std::logic_error("Binder needs a state made by host::lua::State");
  std::string name(module);
  lua_getglobal(L, name.c_str());
  // An existing table is reused, so several binders can fill one module, while a global of another
  // type is replaced. The name is a single key, and dots in it are not split.
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, name.c_str());
  }
  target_ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

Binder::~Binder() {
  // The reference is released only while the core still holds a state, so the core itself must
  // outlive the Binder.
  if (core_->L != nullptr) luaL_unref(L_, LUA_REGISTRYINDEX, target_ref_);
}

namespace {
// Process-wide storage of call sites and names: closures keep raw pointers into it, and a state's
// closures can outlive any one Binder. Small and bounded by the number of bound members.
std::vector<std::unique_ptr<CallSite>>& Sites() {
  static std::vector<std::unique_ptr<CallSite>> s;
  return s;
}
std::vector<std::unique_ptr<std::string>>& Names() {
  static std::vector<std::unique_ptr<std::string>> n;
  return n;
}
}  // namespace

// Each string has its own heap object because a short string may keep its characters inside
// itself; growing a vector of plain strings would move them and break earlier pointers.
const char* Binder::Intern(std::string s) {
  Names().push_back(std::make_unique<std::string>(std::move(s)));
  return Names().back()->c_str();
}

CallSite* Binder::NewSite(const char* name, ClassInfo* cls, bool method) {
  Sites().push_back(std::make_unique<CallSite>(CallSite{name, cls, method}));
  return Sites().back().get();
}

// A type is bound once per state: a second call returns the first ClassInfo and ignores the new
// name and liveness test.
ClassInfo* Binder::MakeClass(std::type_index type, std::string_view name, bool (*alive)(void*)) {
  if (ClassInfo* existing = core_->Find(type)) return existing;
  auto info = std::make_unique<ClassInfo>();
  ClassInfo* cls = info.get();
  cls->name = std::string(name);
  cls->type = type;
  if (alive) cls->alive = alive;
  core_->classes.emplace(type, std::move(info));
  lua_State* L = L_;

  cls->table_ref = NewRef(L);
  cls->getters_ref = NewRef(L);
  cls->setters_ref = NewRef(L);
  cls->static_getters_ref = NewRef(L);
  cls->static_setters_ref = NewRef(L);

  // Instance metatable.
  lua_newtable(L);
  lua_pushlightuserdata(L, cls);
  lua_rawseti(L, -2, 1);
  lua_pushstring(L, cls->name.c_str());
  lua_setfield(L, -2, "__name");
  lua_pushcfunction(L, GcBox);
  lua_setfield(L, -2, "__gc");
  lua_pushcfunction(L, BoxToString);
  lua_setfield(L, -2, "__tostring");
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->table_ref);
  lua_setfield(L, -2, "__index");
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->setters_ref);
  lua_pushstring(L, cls->name.c_str());
  // The setters table is still empty here; the closure holds the table, so properties bound later
  // become writable.
  RunFactory(L, kNewIndexFactory, 2, 1);
  lua_setfield(L, -2, "__newindex");
  cls->metatable_ref = luaL_ref(L, LUA_REGISTRYINDEX);

  // Class table: methods, statics and constants; static properties through its metatable.
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->table_ref);
  lua_newtable(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->static_getters_ref);
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->static_setters_ref);
  RunFactory(L, kStaticIndexFactory, 2, 2);
  // The writer is on top of the reader, so it is stored first, with the metatable at -3; after
  // that pop the metatable is at -2.
  lua_setfield(L, -3, "__newindex");
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_pushstring(L, cls->name.c_str());
  // The metatable is already set, so this new key passes through the static writer, which finds no
  // setter and stores it raw.
  lua_setfield(L, -2, "__cname");

  PushTarget();
  lua_pushvalue(L, -2);
  lua_setfield(L, -2, cls->name.c_str());
  lua_pop(L, 2);
  return cls;
}

// Creates no getter, setter or static accessor tables, unlike MakeClass.
ClassInfo* Binder::MakeValueClass(std::type_index type, const char* name) {
  if (ClassInfo* existing = core_->Find(type)) return existing;
  auto info = std::make_unique<ClassInfo>();
  ClassInfo* cls = info.get();
  cls->name = name;
  cls->type = type;
  core_->classes.emplace(type, std::move(info));
  lua_State* L = L_;
  cls->table_ref = NewRef(L);
  // Registers the metatable under the type's name too, which is how Binder::Value and
  // ValueBuilder::Meta find it again.
  luaL_newmetatable(L, name);
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->table_ref);
  lua_setfield(L, -2, "__index");
  cls->metatable_ref = luaL_ref(L, LUA_REGISTRYINDEX);
  PushTarget();
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->table_ref);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
  return cls;
}

void Binder::SetFunction(std::string_view name, lua_CFunction guard) {
  std::string key(name);
  // With module "Host" and name "Log", errors say "Host.Log" while the table field is just "Log".
  std::string qualified = module_.empty() ? key : module_ + "." + key;
  CallSite* site = NewSite(Intern(qualified), nullptr, false);
  PushTarget();
  detail::PushSiteClosure(L_, site, guard);
  lua_setfield(L_, -2, key.c_str());
  lua_pop(L_, 1);
}

// No Guard wraps fn, so a C++ exception it throws is not turned into a message here; it must
// handle its own arguments and errors.
Binder& Binder::Raw(std::string_view name, lua_CFunction fn) {
  PushTarget();
  lua_pushcfunction(L_, fn);
  lua_setfield(L_, -2, std::string(name).c_str());
  lua_pop(L_, 1);
  return *this;
}

// Builds a fresh table and replaces a field of the same name; if a key repeats in values, the last
// one stays.
Binder& Binder::Enum(std::string_view name,
                     std::initializer_list<std::pair<const char*, lua_Number>> values) {
  PushTarget();
  lua_createtable(L_, 0, static_cast<int>(values.size()));
  for (auto& [k, v] : values) {
    lua_pushnumber(L_, v);
    lua_setfield(L_, -2, k);
  }
  lua_setfield(L_, -2, std::string(name).c_str());
  lua_pop(L_, 1);
  return *this;
}

Binder& Binder::Constant(std::string_view name, lua_Number value) {
  PushTarget();
  lua_pushnumber(L_, value);
  lua_setfield(L_, -2, std::string(name).c_str());
  lua_pop(L_, 1);
  return *this;
}

}  // namespace orv::host::lua
