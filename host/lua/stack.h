/*
 * Selects a Stack<T> specialisation at compile time for each C++ type and moves values through its
 * Push, Get and Is. Optionals, containers and Value hand their contents back to the same
 * mechanism, while bound classes go through PushObject and ToObject. The later part defines the
 * call and field templates declared in ref.h, which need these conversions: they push the
 * referenced value, then the arguments, call under lua_pcall and bring the stack back to its
 * former height. Conversion failures travel as C++ exceptions until a caller catches them or
 * CallBox turns them into Lua errors.
 */
#pragma once
// Conversions between C++ values and the Lua stack, used by the thunks of the binder, by function
// references and by hand-written bindings.
//
//   bool, integers, floating point, enums   Lua booleans and numbers (32-bit and narrower integers
//                                           through lua_pushinteger; wider ones as doubles)
//   std::string, std::string_view, char*    Lua strings (any bytes)
//   std::optional<T>                        nil or T
//   std::vector<T>                          array table 1..n
//   std::map<K, V>                          keyed table
//   FunctionRef, TableRef                   function / table (nil gives an empty reference)
//   std::function<R(A...)>                  from a Lua function (protected calls); pushed as a
//                                           callable userdata
//   Value                                   any plain Lua value
//   value types (ValueType<T> specialised)  a table of fields with the type's metatable
//   bound classes: shared_ptr<T>, T*, T&    object userdata (see object.h)
//
// Get() throws ArgError when the value does not convert; the binder turns it into a Lua argument
// error. Is() is the strict type test used to pick an overload.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <lua.hpp>

#include "host/lua/object.h"
#include "host/lua/ref.h"
#include "host/lua/state.h"

namespace orv::host::lua {

// A conversion failure of argument `index` (1-based stack position).
class ArgError : public std::runtime_error {
 public:
  // The base class is initialised first, so the message is built before `expected` is moved into
  // the member. A nil given for a number reads "number expected, got nil".
  ArgError(int index, std::string expected, std::string got)
      : std::runtime_error(expected + " expected, got " + got),
        index_(index),
        expected_(std::move(expected)) {}
  int index() const { return index_; }
  const std::string& expected() const { return expected_; }

 private:
  int index_;
  std::string expected_;
};

// A call on a destroyed or released object.
class DestroyedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Names a host object by its bound class, where Lua's own type name would only say "userdata".
inline std::string TypeNameAt(lua_State* L, int idx) {
  if (ObjectBox* box = ToBox(L, idx)) return box->cls->name;
  return luaL_typename(L, idx);
}

// Value types: specialise ValueType<T> deriving from Fields<T, N> to make T cross as a table.
template <typename T>
struct ValueType {
  // Makes IsValueType false for every type that has no specialisation of its own.
  static constexpr bool kDeclared = false;
};

template <typename T>
struct FieldDesc {
  const char* name;
  // Fields are floats only, so a Lua number loses double precision when it is read into a value
  // type.
  float T::*member;
};

template <typename T, size_t N>
struct Fields {
  // A specialisation inherits this flag, which switches IsValueType on. It must also supply
  // kFields and kName, which the value-type Stack reads.
  static constexpr bool kDeclared = true;
  using Array = std::array<FieldDesc<T>, N>;
};

template <typename T>
concept IsValueType = ValueType<T>::kDeclared;

// Dynamic plain Lua value (results of by-name calls).
using Value = std::variant<std::monostate, bool, double, std::string, TableRef, FunctionRef>;

// Declared without a body, so a type that no specialisation covers fails to compile instead of
// converting in some default way. `Enable` is the slot for the enable_if conditions below.
template <typename T, typename Enable = void>
struct Stack;

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsMap : std::false_type {};
template <typename K, typename V, typename C, typename A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <typename T>
struct IsFunction : std::false_type {};
template <typename R, typename... A>
struct IsFunction<std::function<R(A...)>> : std::true_type {};

template <typename T>
struct IsShared : std::false_type {};
template <typename T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};

// A class type that gets its own Stack specialisation must be listed here too. Otherwise IsObject
// counts it as a bound class and Stack<T*> accepts pointers to it.
template <typename T>
constexpr bool kPlain =
    IsShared<T>::value || std::is_arithmetic_v<T> || std::is_enum_v<T> ||
    std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> ||
    std::is_same_v<T, const char*> || IsOptional<T>::value || IsVector<T>::value ||
    IsMap<T>::value || IsFunction<T>::value || std::is_same_v<T, FunctionRef> ||
    std::is_same_v<T, TableRef> || std::is_same_v<T, Value> || IsValueType<T>;

// A bound class (everything else of class type).
template <typename T>
concept IsObject = std::is_class_v<T> && !kPlain<T>;

template <typename T>
void Push(lua_State* L, const T& v) {
  Stack<std::remove_cvref_t<T>>::Push(L, v);
}
// String literals arrive as char arrays, for which no Stack exists. This non-template overload is
// preferred for them once the array decays to a pointer.
inline void Push(lua_State* L, const char* s) { lua_pushstring(L, s); }
template <typename T>
T Get(lua_State* L, int idx) {
  return Stack<std::remove_cvref_t<T>>::Get(L, idx);
}

template <>
struct Stack<bool> {
  static void Push(lua_State* L, bool b) { lua_pushboolean(L, b); }
  // Follows Lua truth and never throws: nil and an absent argument give false, while 0 and "" give
  // true. Is, by contrast, accepts real booleans only.
  static bool Get(lua_State* L, int idx) { return lua_toboolean(L, idx) != 0; }
  static bool Is(lua_State* L, int idx) { return lua_isboolean(L, idx); }
};

template <typename T>
struct Stack<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static void Push(lua_State* L, T v) {
    // Takes the integer route for int and uint16_t, but not for uint32_t, since 4000000000 would
    // not fit where lua_Integer has 32 bits. 64-bit values go as doubles, which are exact only up
    // to 2^53.
    if constexpr (std::is_integral_v<T> && sizeof(T) <= 4 &&
                  (std::is_signed_v<T> || sizeof(T) < 4)) {
      lua_pushinteger(L, static_cast<lua_Integer>(v));
    } else {
      lua_pushnumber(L, static_cast<lua_Number>(v));
    }
  }
  static T Get(lua_State* L, int idx) {
    int is_number = 0;
    // Numeric strings convert as well, so "12" is read as 12 although Is refuses it.
    const lua_Number n = lua_tonumberx(L, idx, &is_number);
    if (!is_number) throw ArgError(idx, "number", TypeNameAt(L, idx));
    if constexpr (std::is_integral_v<T>) {
      // Out-of-range doubles would be undefined behaviour in a plain cast.
      if (!(n >= static_cast<lua_Number>(std::numeric_limits<T>::lowest()) &&
            n <= static_cast<lua_Number>(std::numeric_limits<T>::max()))) {
        // NaN fails both comparisons above and so ends here as 0. Other values clamp to the nearer
        // limit: for uint8_t, 300 gives 255 and -5 gives 0. A value in range is truncated, 3.9 to
        // 3.
        if (n != n) return 0;
        return n < 0 ? std::numeric_limits<T>::lowest() : std::numeric_limits<T>::max();
      }
    }
    return static_cast<T>(n);
  }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
};

template <typename T>
struct Stack<T, std::enable_if_t<std::is_enum_v<T>>> {
  using U = std::underlying_type_t<T>;
  static void Push(lua_State* L, T v) { Stack<U>::Push(L, static_cast<U>(v)); }
  // Any number that fits the underlying type is accepted, whether or not an enumerator has that
  // value.
  static T Get(lua_State* L, int idx) { return static_cast<T>(Stack<U>::Get(L, idx)); }
  static bool Is(lua_State* L, int idx) { return Stack<U>::Is(L, idx); }
};

template <>
struct Stack<std::string> {
  static void Push(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }
  static std::string Get(lua_State* L, int idx) {
    size_t n = 0;
    // lua_tolstring answers null for other types, so the type is tested before the string is
    // built.
    if (lua_type(L, idx) != LUA_TSTRING && lua_type(L, idx) != LUA_TNUMBER) {
      throw ArgError(idx, "string", TypeNameAt(L, idx));
    }
    // A number is changed into a string in its own stack slot here, which is why the map
    // conversion reads a copy of each key.
    const char* s = lua_tolstring(L, idx, &n);
    return std::string(s, n);
  }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

// Valid while the Lua string stays on the stack (the duration of a bound call).
template <>
struct Stack<std::string_view> {
  static void Push(lua_State* L, std::string_view s) { lua_pushlstring(L, s.data(), s.size()); }
  static std::string_view Get(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TSTRING && lua_type(L, idx) != LUA_TNUMBER) {
      throw ArgError(idx, "string", TypeNameAt(L, idx));
    }
    size_t n = 0;
    const char* s = lua_tolstring(L, idx, &n);
    return std::string_view(s, n);
  }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

template <>
struct Stack<const char*> {
  static void Push(lua_State* L, const char* s) {
    if (s) {
      lua_pushstring(L, s);
    } else {
      lua_pushnil(L);
    }
  }
  static const char* Get(lua_State* L, int idx) {
    // Only an actual nil gives a null pointer. An absent argument has the type none, not nil, and
    // falls through to the ArgError.
    if (lua_isnil(L, idx)) return nullptr;
    if (lua_type(L, idx) != LUA_TSTRING && lua_type(L, idx) != LUA_TNUMBER) {
      throw ArgError(idx, "string", TypeNameAt(L, idx));
    }
    return lua_tostring(L, idx);
  }
  static bool Is(lua_State* L, int idx) {
    return lua_isnil(L, idx) || lua_type(L, idx) == LUA_TSTRING;
  }
};

template <typename T>
struct Stack<std::optional<T>> {
  static void Push(lua_State* L, const std::optional<T>& v) {
    if (v) {
      // Qualified because the member Push hides the free functions of the same name in this scope.
      lua::Push(L, *v);
    } else {
      lua_pushnil(L);
    }
  }
  static std::optional<T> Get(lua_State* L, int idx) {
    // Only nil or an absent argument gives an empty optional; a value of the wrong type still
    // throws from Stack<T>.
    if (lua_isnoneornil(L, idx)) return std::nullopt;
    return Stack<T>::Get(L, idx);
  }
  static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || Stack<T>::Is(L, idx); }
};

template <typename T, typename A>
struct Stack<std::vector<T, A>> {
  static void Push(lua_State* L, const std::vector<T, A>& v) {
    lua_createtable(L, static_cast<int>(v.size()), 0);
    for (size_t i = 0; i < v.size(); ++i) {
      // An element of std::vector<bool> may be a proxy object instead of a bool, so it is
      // converted by hand.
      if constexpr (std::is_same_v<T, bool>) {
        lua_pushboolean(L, static_cast<bool>(v[i]));
      } else {
        lua::Push(L, v[i]);
      }
      // C++ index 0 becomes Lua index 1. An element that pushes nil, such as an empty optional,
      // leaves a hole in the table.
      lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
  }
  static std::vector<T, A> Get(lua_State* L, int idx) {
    if (!lua_istable(L, idx)) throw ArgError(idx, "table", TypeNameAt(L, idx));
    // Each element is pushed on top of the stack, which would shift a relative index: with top 5,
    // -1 is fixed as 5.
    int abs = idx > 0 ? idx : lua_gettop(L) + idx + 1;
    std::vector<T, A> out;
    size_t n = lua_objlen(L, abs);
    out.reserve(n);
    for (size_t i = 1; i <= n; ++i) {
      lua_rawgeti(L, abs, static_cast<int>(i));
      try {
        out.push_back(Stack<T>::Get(L, -1));
      } catch (const ArgError& e) {
        lua_pop(L, 1);
        // The error names the position of the whole table, since the element's own index of -1
        // would mean nothing to the caller. A bad number gives "table of number expected, got
        // another element".
        throw ArgError(abs, "table of " + e.expected(), "another element");
      }
      lua_pop(L, 1);
    }
    return out;
  }
  static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
};

template <typename K, typename V, typename C, typename A>
struct Stack<std::map<K, V, C, A>> {
  static void Push(lua_State* L, const std::map<K, V, C, A>& m) {
    lua_createtable(L, 0, static_cast<int>(m.size()));
    for (const auto& [k, v] : m) {
      lua::Push(L, k);
      lua::Push(L, v);
      // Pops the key and the value, leaving the table on top for the next entry.
      lua_rawset(L, -3);
    }
  }
  static std::map<K, V, C, A> Get(lua_State* L, int idx) {
    if (!lua_istable(L, idx)) throw ArgError(idx, "table", TypeNameAt(L, idx));
    int abs = idx > 0 ? idx : lua_gettop(L) + idx + 1;
    std::map<K, V, C, A> out;
    // A nil key starts the traversal.
    lua_pushnil(L);
    while (lua_next(L, abs) != 0) {
      // The key is converted from a copy: an in-place conversion would derail lua_next.
      lua_pushvalue(L, -2);
      try {
        K key = Stack<K>::Get(L, -1);
        // The stack here is key, value, key copy, so the value is at -2. Two Lua keys can become
        // the same C++ key, such as 1 and "1" for a string-keyed map; the one visited last then
        // wins, and the order of lua_next is unspecified.
        out.insert_or_assign(std::move(key), Stack<V>::Get(L, -2));
      } catch (const ArgError&) {
        // Drops the original key as well, because the traversal ends here. The normal path pops
        // two and keeps that key for lua_next.
        lua_pop(L, 3);
        throw ArgError(abs, "keyed table", "another entry");
      }
      lua_pop(L, 2);
    }
    return out;
  }
  static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
};

template <>
struct Stack<FunctionRef> {
  static void Push(lua_State* L, const FunctionRef& f) { f.Push(L); }
  static FunctionRef Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return FunctionRef();
    // FromStack would quietly answer an empty reference for another type; this check turns a wrong
    // argument into an error.
    if (!lua_isfunction(L, idx)) throw ArgError(idx, "function", TypeNameAt(L, idx));
    return FunctionRef::FromStack(L, idx);
  }
  static bool Is(lua_State* L, int idx) {
    return lua_isnoneornil(L, idx) || lua_isfunction(L, idx);
  }
};

template <>
struct Stack<TableRef> {
  static void Push(lua_State* L, const TableRef& t) { t.Push(L); }
  static TableRef Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return TableRef();
    if (!lua_istable(L, idx)) throw ArgError(idx, "table", TypeNameAt(L, idx));
    return TableRef::FromStack(L, idx);
  }
  static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || lua_istable(L, idx); }
};

template <>
struct Stack<Value> {
  static void Push(lua_State* L, const Value& v) {
    std::visit(
        [L](const auto& x) {
          using X = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<X, std::monostate>) {
            lua_pushnil(L);
          } else {
            lua::Push(L, x);
          }
        },
        v);
  }
  static Value Get(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
      case LUA_TBOOLEAN:
        return lua_toboolean(L, idx) != 0;
      case LUA_TNUMBER:
        return lua_tonumber(L, idx);
      case LUA_TSTRING:
        return Stack<std::string>::Get(L, idx);
      case LUA_TTABLE:
        return TableRef::FromStack(L, idx);
      case LUA_TFUNCTION:
        return FunctionRef::FromStack(L, idx);
      default:
        // Userdata and threads end up here together with nil, so a host object read as a Value
        // arrives as an empty one.
        return std::monostate{};
    }
  }
  // Every argument matches, so a Value parameter cannot tell one overload from another.
  static bool Is(lua_State*, int) { return true; }
};

// Value types: a table of numeric fields with the type's metatable (registered by the binder
// under the type's name in the registry, as luaL_newmetatable does).
template <typename T>
requires IsValueType<T>
struct Stack<T> {
  static void Push(lua_State* L, const T& v) {
    const auto& fields = ValueType<T>::kFields;
    lua_createtable(L, 0, static_cast<int>(fields.size()));
    for (const auto& f : fields) {
      lua_pushnumber(L, static_cast<lua_Number>(v.*(f.member)));
      lua_setfield(L, -2, f.name);
    }
    // This pushes nil when the name is not registered in the state. The table then goes out
    // without a metatable, and Is will not recognise it.
    luaL_getmetatable(L, ValueType<T>::kName);
    lua_setmetatable(L, -2);
  }
  // Accepts any table, with or without the type's metatable. A missing or non-numeric field reads
  // as 0, so {x=1} fills x and leaves the other fields at zero.
  static T Get(lua_State* L, int idx) {
    if (!lua_istable(L, idx)) throw ArgError(idx, ValueType<T>::kName, TypeNameAt(L, idx));
    int abs = idx > 0 ? idx : lua_gettop(L) + idx + 1;
    T v{};
    for (const auto& f : ValueType<T>::kFields) {
      lua_getfield(L, abs, f.name);
      v.*(f.member) = static_cast<float>(lua_tonumber(L, -1));
      lua_pop(L, 1);
    }
    return v;
  }
  static bool Is(lua_State* L, int idx) {
    // lua_getmetatable pushes nothing when there is no metatable, so this early return has nothing
    // to pop.
    if (!lua_istable(L, idx) || !lua_getmetatable(L, idx)) return false;
    luaL_getmetatable(L, ValueType<T>::kName);
    bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return same;
  }
};

// Bound classes.
template <typename T>
struct Stack<std::shared_ptr<T>> {
  static void Push(lua_State* L, const std::shared_ptr<T>& p) { PushObject(L, p); }
  static std::shared_ptr<T> Get(lua_State* L, int idx);
  // Tests the class but not liveness. A destroyed object therefore still selects its overload, and
  // Get then raises the more telling DestroyedError. Nil matches any class.
  static bool Is(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return true;
    ObjectBox* box = ToBox(L, idx);
    ClassInfo* want = ClassOf<std::remove_cv_t<T>>(L);
    return box && want && box->cls->IsA(want);
  }
};

template <typename T>
std::shared_ptr<T> Stack<std::shared_ptr<T>>::Get(lua_State* L, int idx) {
  if (lua_isnoneornil(L, idx)) return nullptr;
  std::string why;
  auto p = ToObject<T>(L, idx, &why);
  if (p) return p;
  ClassInfo* want = ClassOf<std::remove_cv_t<T>>(L);
  std::string name = want ? want->name : "object";
  // `why` stays empty for a value that is not a host object, which then gets the ArgError below.
  // The position is added only above 1, because slot 1 is self in a method call: slot 3 gives
  // "(argument #3)".
  if (why == "destroyed" || why == "released") {
    std::string where = idx > 1 ? " (argument #" + std::to_string(idx) + ")" : "";
    throw DestroyedError("attempt to use a destroyed " + TypeNameAt(L, idx) + where);
  }
  throw ArgError(idx, name, TypeNameAt(L, idx));
}

template <typename T>
requires IsObject<T>
struct Stack<T*> {
  static void Push(lua_State* L, T* p) {
    if (p == nullptr) {
      lua_pushnil(L);
    } else if constexpr (requires { p->shared_from_this(); }) {
      // shared_from_this may return a pointer to the base that declares it, so it is cast back to
      // T. The result shares ownership with the existing owners.
      PushObject(L, std::static_pointer_cast<T>(p->shared_from_this()));
    } else {
      // The condition depends on T, so it fails only when this branch is instantiated for a type
      // without shared_from_this.
      static_assert(sizeof(T) == 0, "raw pointers cross only for enable_shared_from_this types");
    }
  }
  // The temporary shared_ptr ends here. The object stays allocated through the share in its
  // userdata, so the raw pointer must not outlast that hold.
  static T* Get(lua_State* L, int idx) { return Stack<std::shared_ptr<T>>::Get(L, idx).get(); }
  static bool Is(lua_State* L, int idx) { return Stack<std::shared_ptr<T>>::Is(L, idx); }
};

// std::function: a Lua function becomes a callback that calls it protected; C++ callbacks pushed
// to Lua become callable userdata.
template <typename R, typename... A>
struct Stack<std::function<R(A...)>> {
  using F = std::function<R(A...)>;
  static int CallBox(lua_State* L);
  // Lua frees the userdata's memory but knows nothing of the C++ object built in it, so the
  // destructor has to be run by hand.
  static int GcBox(lua_State* L) {
    static_cast<F*>(lua_touserdata(L, 1))->~F();
    return 0;
  }
  static void Push(lua_State* L, const F& f) {
    if (!f) {
      lua_pushnil(L);
      return;
    }
    void* mem = lua_newuserdata(L, sizeof(F));
    new (mem) F(f);
    // Pushes the metatable in either case and returns true only the first time in a state, so the
    // fields are set once. The name comes from the signature's type, which lets Get recognise the
    // userdata later.
    if (luaL_newmetatable(L, typeid(F).name())) {
      lua_pushcfunction(L, GcBox);
      lua_setfield(L, -2, "__gc");
      lua_pushcfunction(L, CallBox);
      lua_setfield(L, -2, "__call");
    }
    lua_setmetatable(L, -2);
  }
  static F Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return F();
    // A callback that came from C++ goes back as itself.
    if (void* box = luaL_testudata(L, idx, typeid(F).name())) return *static_cast<F*>(box);
    if (!lua_isfunction(L, idx)) throw ArgError(idx, "function", TypeNameAt(L, idx));
    FunctionRef ref = FunctionRef::FromStack(L, idx);
    // The lambda holds its own FunctionRef, so the Lua function stays referenced as long as a copy
    // of the callback exists, unless the reference is released explicitly.
    return [ref](A... args) -> R {
      if constexpr (std::is_void_v<R>) {
        ref.Call(args...);
      } else {
        // An absent function, a Lua error or an unconvertible result all give R{}, so R must be
        // default constructible. The C++ caller cannot tell these cases from a real default value.
        return ref.template Invoke<R>(args...).value_or(R{});
      }
    };
  }
  static bool Is(lua_State* L, int idx) {
    return lua_isnoneornil(L, idx) || lua_isfunction(L, idx) ||
           luaL_testudata(L, idx, typeid(F).name()) != nullptr;
  }
};

// ---- function reference calls -------------------------------------------------------------------

// Stack on entry to Run: [top] handler function args... The handler sits below the function, so
// no lua_insert is needed on the hot path.
inline bool FunctionRef::Run(lua_State* L, int nargs, int nresults, bool report) const {
  // With top 7 and two arguments, the handler is at 7 - 2 - 1 = 4, the function at 5 and the
  // arguments at 6 and 7.
  int handler = lua_gettop(L) - nargs - 1;
  // On success the handler still lies below the results, and the callers remove it when they
  // restore their saved top.
  if (lua_pcall(L, nargs, nresults, handler) == 0) return true;
  // Copied before the stack is cut, since Lua may collect the string once it is popped.
  std::string error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "error object is not a string";
  lua_settop(L, handler - 1);
  if (report) {
    h_->core()->ReportError(error);
    return false;
  }
  throw LuaError(error);
}

template <typename... A>
bool FunctionRef::Call(A&&... args) const {
  if (!IsSet()) return false;
  lua_State* L = h_->L();
  // [handler, function, args...]: the handler's index counts from the top, and on success only
  // the handler is left, so the call needs no top saved and restored.
  lua_rawgeti(L, LUA_REGISTRYINDEX, h_->core()->traceback_ref);
  lua_rawgeti(L, LUA_REGISTRYINDEX, h_->ref());
  (lua::Push(L, args), ...);
  constexpr int kArgs = static_cast<int>(sizeof...(A));
  // With two arguments the handler is at -4, the function at -3 and the arguments at -2 and -1,
  // which matches -2 - 2.
  if (lua_pcall(L, kArgs, 0, -kArgs - 2) == 0) {
    lua_pop(L, 1);
    return true;
  }
  std::string error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "error object is not a string";
  // lua_pcall has replaced the function and its arguments with the error object, so only that and
  // the handler remain.
  lua_pop(L, 2);
  h_->core()->ReportError(error);
  return false;
}

template <typename V>
bool FunctionRef::CallArray(const std::vector<V>& args) const {
  if (!IsSet()) return false;
  lua_State* L = h_->L();
  int top = lua_gettop(L);
  // The number of arguments is known only at run time, so room is reserved for them plus the
  // handler and the function. If the stack cannot grow, the call answers false and nothing is
  // reported.
  if (!lua_checkstack(L, static_cast<int>(args.size()) + 2)) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, h_->core()->traceback_ref);
  lua_rawgeti(L, LUA_REGISTRYINDEX, h_->ref());
  for (const V& v : args) lua::Push(L, v);
  bool ok = Run(L, static_cast<int>(args.size()), 0, true);
  lua_settop(L, top);
  return ok;
}

template <typename... A>
void FunctionRef::CallOrThrow(A&&... args) const {
  if (!IsSet()) return;
  lua_State* L = h_->L();
  int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, h_->core()->traceback_ref);
  lua_rawgeti(L, LUA_REGISTRYINDEX, h_->ref());
  (lua::Push(L, args), ...);
  // When this throws, Run has already cut the stack to below the handler, so the settop that
  // follows matters only on success.
  Run(L, sizeof...(A), 0, false);
  lua_settop(L, top);
}

template <typename R, typename... A>
std::optional<R> FunctionRef::Invoke(A&&... args) const {
  if (!IsSet()) return std::nullopt;
  lua_State* L = h_->L();
  int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, h_->core()->traceback_ref);
  lua_rawgeti(L, LUA_REGISTRYINDEX, h_->ref());
  (lua::Push(L, args), ...);
  std::optional<R> out;
  // Asking for one result makes Lua supply nil when the function returns nothing. Read as a double
  // that gives no value, but read as a bool it gives false, because the bool conversion does not
  // throw.
  if (Run(L, sizeof...(A), 1, true)) {
    try {
      out = Stack<std::remove_cvref_t<R>>::Get(L, -1);
    } catch (const std::exception&) {
      // A result that does not convert is dropped without a report, unlike a Lua error, which Run
      // has passed to the error sink.
      out.reset();
    }
  }
  lua_settop(L, top);
  return out;
}

template <typename T>
std::optional<T> TableRef::Get(const std::string& key) const {
  if (!IsSet()) return std::nullopt;
  lua_State* L = h_->L();
  int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, h_->ref());
  lua_getfield(L, -1, key.c_str());
  std::optional<T> out;
  // Nil is sorted out before the conversion, so a missing field is none even for bool, where Get
  // would have answered false.
  if (!lua_isnil(L, -1)) {
    try {
      out = Stack<std::remove_cvref_t<T>>::Get(L, -1);
    } catch (const std::exception&) {
      out.reset();
    }
  }
  lua_settop(L, top);
  return out;
}

template <typename T>
void TableRef::Set(const std::string& key, const T& value) const {
  if (!IsSet()) return;
  lua_State* L = h_->L();
  lua_rawgeti(L, LUA_REGISTRYINDEX, h_->ref());
  lua::Push(L, value);
  // Pops the value, leaving the table for the pop below. A value pushed as nil, such as an empty
  // optional, removes the field unless a __newindex metamethod steps in.
  lua_setfield(L, -2, key.c_str());
  lua_pop(L, 1);
}

template <typename... A>
bool TableRef::CallMethod(const std::string& key, A&&... args) const {
  if (!IsSet()) return false;
  lua_State* L = h_->L();
  int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, h_->ref());
  lua_getfield(L, -1, key.c_str());
  // A missing method answers false without a report, whereas an error raised inside the method is
  // reported below.
  if (!lua_isfunction(L, -1)) {
    lua_settop(L, top);
    return false;
  }
  // Copies the table from under the function to serve as self, which is why the argument count
  // below has one added.
  lua_pushvalue(L, -2);
  (lua::Push(L, args), ...);
  std::string error;
  bool ok = ProtectedCall(L, sizeof...(A) + 1, 0, &error);
  if (!ok) h_->core()->ReportError(error);
  lua_settop(L, top);
  return ok;
}

template <typename T>
std::vector<std::shared_ptr<T>> TableRef::ArrayObjects(int* skipped) const {
  std::vector<std::shared_ptr<T>> out;
  if (skipped) *skipped = 0;
  if (!IsSet()) return out;
  lua_State* L = h_->L();
  int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, h_->ref());
  const int n = static_cast<int>(lua_objlen(L, -1));
  for (int i = 1; i <= n; ++i) {
    // The table was pushed first and so stays at top + 1. Nil, values of another class and dead or
    // released objects all give null here and count as skipped.
    lua_rawgeti(L, top + 1, i);
    if (auto p = ToObject<T>(L, -1)) {
      out.push_back(std::move(p));
    } else if (skipped) {
      ++*skipped;
    }
    lua_pop(L, 1);
  }
  lua_settop(L, top);
  return out;
}

template <typename R, typename... A>
int Stack<std::function<R(A...)>>::CallBox(lua_State* L) {
  // Argument 1 is the userdata itself (__call). Conversions raise through the binder's rules.
  F* f = static_cast<F*>(lua_touserdata(L, 1));
  std::string err;
  int n = 0;
  {
    try {
      n = [&]<size_t... I>(std::index_sequence<I...>)->int {
        if constexpr (std::is_void_v<R>) {
          (*f)(Stack<std::remove_cvref_t<A>>::Get(L, static_cast<int>(I) + 2)...);
          return 0;
        } else {
          lua::Push(L, (*f)(Stack<std::remove_cvref_t<A>>::Get(L, static_cast<int>(I) + 2)...));
          return 1;
        }
      }
      (std::index_sequence_for<A...>{});
      return n;
    } catch (const std::exception& e) {
      err = e.what();
    }
  }
  // The message is raised only after the catch block has ended, so the exception object is already
  // gone. lua_error does not return and may skip destructors, so the text is first copied into Lua
  // and `err` emptied, leaving no heap memory behind.
  lua_pushlstring(L, err.data(), err.size());
  err = std::string();
  return lua_error(L);
}

}  // namespace orv::host::lua
