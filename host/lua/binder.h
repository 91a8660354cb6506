#pragma once
// The class builder: what Lua sees of a host or engine class, declared in a few lines.
//
//   void BindTransform(host::lua::Binder& b) {
//     b.Class<Transform>("Transform")
//         .Base<Component>()                      // first: copies the base's members
//         .Constructor<>()                        // Transform.New(); more for overloads
//         .Method<&Transform::SetParent>("SetParent")
//         .Method<&Transform::Find>("Find")       // same name again: overload by count and type
//         .Property<&Transform::GetPosition, &Transform::SetPosition>("position")
//         .Static<&Transform::Count>("Count")
//         .Constant("MaxDepth", 32)
//         .Raw("Custom", &CustomLuaCFunction);     // escape hatch: a plain lua_CFunction
//   }
//
// Thunks are generated at compile time from the member pointers: arguments and results convert
// through Stack<T> (stack.h); a C++ exception thrown by the bound call is caught in the thunk and
// raised as a Lua error after the catch block has ended, so no C++ frame is unwound by Lua. A call
// on a destroyed object (one whose IsDestroyed() or destroyed() answers true, or a class test
// given with AliveWhen) raises "Class.Method: attempt to use a destroyed Class". Methods are
// called with ':' (obj:Method()); the class table also serves as Class.Method(obj).
//
// Bound objects live in the class table's module (the binder's target table). Main thread only.

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <lua.hpp>

#include "host/lua/object.h"
#include "host/lua/stack.h"
#include "host/lua/state.h"

namespace orv::host::lua {

// Upvalue 1 of every generated closure.
struct CallSite {
  const char* name;  // "Class.Method"
  ClassInfo* cls;    // class the member was declared on (null for free functions)
  bool method;       // argument 1 is self
};

namespace detail {

template <typename F>
struct Sig;
template <typename R, typename... A>
struct Sig<R (*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
  using Class = void;
  static constexpr bool kMember = false;
};
template <typename R, typename... A>
struct Sig<R (*)(A...) noexcept> : Sig<R (*)(A...)> {};
template <typename R, typename C, typename... A>
struct Sig<R (C::*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
  using Class = C;
  static constexpr bool kMember = true;
};
template <typename R, typename C, typename... A>
struct Sig<R (C::*)(A...) const> : Sig<R (C::*)(A...)> {};
template <typename R, typename C, typename... A>
struct Sig<R (C::*)(A...) noexcept> : Sig<R (C::*)(A...)> {};
template <typename R, typename C, typename... A>
struct Sig<R (C::*)(A...) const noexcept> : Sig<R (C::*)(A...)> {};

template <typename A>
constexpr int kTakes = std::is_same_v<std::remove_cvref_t<A>, lua_State*> ? 0 : 1;

template <typename Tuple>
struct Offsets;
template <typename... A>
struct Offsets<std::tuple<A...>> {
  static constexpr std::array<int, sizeof...(A) + 1> Make() {
    std::array<int, sizeof...(A) + 1> o{};
    int i = 0, pos = 0;
    ((o[i++] = pos, pos += kTakes<A>), ...);
    o[i] = pos;
    return o;
  }
  static constexpr auto kValue = Make();
  static constexpr int kCount = kValue[sizeof...(A)];
};

// Reads parameter A at stack position idx.
template <typename A>
decltype(auto) ReadArg(lua_State* L, int idx) {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, lua_State*>) {
    return L;
  } else if constexpr (IsObject<D>) {
    D* p = Stack<D*>::Get(L, idx);
    if (p == nullptr) {
      ClassInfo* c = ClassOf<D>(L);
      throw ArgError(idx, c ? c->name : "object", "nil");
    }
    return static_cast<D&>(*p);
  } else {
    return Stack<D>::Get(L, idx);
  }
}

template <typename A>
bool MatchArg(lua_State* L, int idx) {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, lua_State*>) {
    return true;
  } else if constexpr (IsObject<D>) {
    ObjectBox* box = ToBox(L, idx);
    ClassInfo* want = ClassOf<D>(L);
    return box && want && box->cls->IsA(want);
  } else {
    return Stack<D>::Is(L, idx);
  }
}

template <typename R>
int PushResult(lua_State* L, R&& r) {
  using D = std::remove_cvref_t<R>;
  if constexpr (IsObject<D>) {
    if constexpr (requires { r.shared_from_this(); }) {
      PushObject(L, std::static_pointer_cast<D>(const_cast<D&>(r).shared_from_this()));
    } else {
      PushObject(L, std::make_shared<D>(std::forward<R>(r)));
    }
  } else {
    lua::Push(L, r);
  }
  return 1;
}

// Self of a member call: the object at index 1 as a T, alive.
template <typename T>
T* SelfOf(lua_State* L, const CallSite* site) {
  ObjectBox* box = ToBox(L, 1);
  if (box == nullptr) {
    throw std::runtime_error("expected a " + site->cls->name + " as self, got " + TypeNameAt(L, 1) +
                             " (call with ':')");
  }
  if (!box->ptr || (box->cls->alive && !box->cls->alive(box->ptr.get()))) {
    throw DestroyedError("attempt to use a destroyed " + box->cls->name);
  }
  void* p = box->cls == site->cls ? box->ptr.get() : CastTo(box->cls, box->ptr.get(), site->cls);
  if (p == nullptr) {
    throw std::runtime_error("expected a " + site->cls->name + " as self, got " + box->cls->name);
  }
  return static_cast<T*>(p);
}

// Calls F with the arguments read from the stack starting at `first`.
template <auto F, typename T, size_t... I>
int Apply(lua_State* L, const CallSite* site, int first, std::index_sequence<I...>) {
  using S = Sig<decltype(F)>;
  using Args = typename S::Args;
  [[maybe_unused]] constexpr auto off = Offsets<Args>::kValue;
  if constexpr (S::kMember) {
    typename S::Class* self;
    if constexpr (IsValueType<T>) {
      // Value types arrive by copy; the call works on the copy.
      static thread_local T copy;
      copy = Stack<T>::Get(L, 1);
      self = &copy;
    } else {
      self = SelfOf<T>(L, site);
    }
    if constexpr (std::is_void_v<typename S::Ret>) {
      (self->*F)(ReadArg<std::tuple_element_t<I, Args>>(L, first + off[I])...);
      return 0;
    } else {
      return PushResult(L,
                        (self->*F)(ReadArg<std::tuple_element_t<I, Args>>(L, first + off[I])...));
    }
  } else {
    if constexpr (std::is_void_v<typename S::Ret>) {
      F(ReadArg<std::tuple_element_t<I, Args>>(L, first + off[I])...);
      return 0;
    } else {
      return PushResult(L, F(ReadArg<std::tuple_element_t<I, Args>>(L, first + off[I])...));
    }
  }
}

using Impl = int (*)(lua_State*, const CallSite*);

template <auto F, typename T>
int CallImpl(lua_State* L, const CallSite* site) {
  using S = Sig<decltype(F)>;
  constexpr int n = std::tuple_size_v<typename S::Args>;
  return Apply<F, T>(L, site, S::kMember ? 2 : 1, std::make_index_sequence<n>{});
}

template <auto F, typename T, size_t... I>
bool MatchImpl(lua_State* L, std::index_sequence<I...>) {
  using S = Sig<decltype(F)>;
  using Args = typename S::Args;
  [[maybe_unused]] constexpr auto off = Offsets<Args>::kValue;
  constexpr int first = S::kMember ? 2 : 1;
  if (lua_gettop(L) != Offsets<Args>::kCount + first - 1) return false;
  if constexpr (S::kMember) {
    if constexpr (IsValueType<T>) {
      if (!Stack<T>::Is(L, 1)) return false;
    } else {
      if (!MatchArg<T&>(L, 1)) return false;
    }
  }
  return (MatchArg<std::tuple_element_t<I, Args>>(L, first + off[I]) && ...);
}

template <auto F, typename T>
bool Match(lua_State* L) {
  using S = Sig<decltype(F)>;
  return MatchImpl<F, T>(L, std::make_index_sequence<std::tuple_size_v<typename S::Args>>{});
}

template <auto F>
constexpr int Arity() {
  using S = Sig<decltype(F)>;
  return Offsets<typename S::Args>::kCount + (S::kMember ? 1 : 0);
}

// Constructors: T(Args...) held by make_shared.
template <typename T, typename... A>
std::shared_ptr<T> Construct(A... args) {
  return std::make_shared<T>(std::move(args)...);
}

template <typename T, typename M, M T::*P>
int GetField(lua_State* L, const CallSite* site) {
  T* self = SelfOf<T>(L, site);
  return PushResult(L, self->*P);
}
template <typename T, typename M, M T::*P>
int SetField(lua_State* L, const CallSite* site) {
  T* self = SelfOf<T>(L, site);
  self->*P = ReadArg<M>(L, 2);
  return 0;
}

// Makes the instance __index of `cls` the function that reads getters after methods (once).
void IndexWithGetters(lua_State* L, ClassInfo* cls);

// Pushes the Lua error message for a C++ exception thrown by a bound call.
void PushErrorMessage(lua_State* L, const CallSite* site, const std::exception& e);

// The one place where a C++ exception becomes a Lua error: the message is pushed inside the catch
// block, the block ends (destroying the exception and every C++ temporary of the call), then
// lua_error runs. Lua errors are never raised while C++ objects of the call are alive. Only
// std::exception is caught; anything else is left to LuaJIT's own C++ exception handling.
template <Impl F>
int Guard(lua_State* L) {
  auto* site = static_cast<const CallSite*>(lua_touserdata(L, lua_upvalueindex(1)));
  try {
    return F(L, site);
  } catch (const std::exception& e) {
    PushErrorMessage(L, site, e);
  }
  return lua_error(L);
}

// Overload dispatcher: upvalue 2 is the ClassInfo::OverloadSet.
int Dispatch(lua_State* L);

}  // namespace detail

class Binder;

template <typename T>
class ClassBuilder {
 public:
  ClassBuilder(Binder& binder, ClassInfo* cls) : b_(binder), cls_(cls) {}

  // Copies the base's methods and properties (declare bases first) and records the up-cast.
  template <typename B>
  ClassBuilder& Base();
  template <typename... A>
  ClassBuilder& Constructor() {
    return Add("New", &detail::Guard<&detail::CallImpl<&detail::Construct<T, A...>, T>>,
               &detail::Match<&detail::Construct<T, A...>, T>,
               detail::Arity<&detail::Construct<T, A...>>(), false);
  }
  template <auto F>
  ClassBuilder& Method(std::string_view name) {
    return Add(name, &detail::Guard<&detail::CallImpl<F, T>>, &detail::Match<F, T>,
               detail::Arity<F>(), detail::Sig<decltype(F)>::kMember);
  }
  template <auto F>
  ClassBuilder& Static(std::string_view name) {
    static_assert(!detail::Sig<decltype(F)>::kMember, "Static takes a free or static function");
    return Add(name, &detail::Guard<&detail::CallImpl<F, T>>, &detail::Match<F, T>,
               detail::Arity<F>(), false);
  }
  // A data member (read and write), or a getter with an optional setter (member functions).
  template <auto G, auto S = nullptr>
  ClassBuilder& Property(std::string_view name);
  template <auto G, auto S = nullptr>
  ClassBuilder& StaticProperty(std::string_view name);
  ClassBuilder& Constant(std::string_view name, lua_Number value);
  ClassBuilder& Enum(std::string_view name,
                     std::initializer_list<std::pair<const char*, lua_Number>> values);
  ClassBuilder& Raw(std::string_view name, lua_CFunction fn);
  // Liveness test of the class (inherited by derived classes); a dead object raises on any use.
  template <auto Pred>
  ClassBuilder& AliveWhen() {
    auto own = [](void* p) { return static_cast<bool>((static_cast<T*>(p)->*Pred)()); };
    Compose(own);
    return *this;
  }

  ClassInfo* info() const { return cls_; }

 private:
  ClassBuilder& Add(std::string_view name, lua_CFunction guard, bool (*match)(lua_State*),
                    int arity, bool method);
  void Compose(bool (*own)(void*));
  template <detail::Impl F>
  void PushClosure(lua_State* L, const char* qualified, bool method);
  const char* Qualify(std::string_view member);

  Binder& b_;
  ClassInfo* cls_;
};

// Value types (ValueType<T> declared): a metatable under the type's name and a class table with
// New(fields...), plus methods (called on a copy), statics and metamethods.
template <typename T>
requires IsValueType<T>
class ValueBuilder {
 public:
  ValueBuilder(Binder& binder, ClassInfo* cls) : b_(binder), cls_(cls) {}
  template <auto F>
  ValueBuilder& Method(std::string_view name) {
    Set(name, &detail::Guard<&detail::CallImpl<F, T>>, true);
    return *this;
  }
  template <auto F>
  ValueBuilder& Static(std::string_view name) {
    Set(name, &detail::Guard<&detail::CallImpl<F, T>>, false);
    return *this;
  }
  // A metamethod ("__add", "__mul", ...) from a free or static function.
  template <auto F>
  ValueBuilder& Meta(const char* event);
  ValueBuilder& Raw(std::string_view name, lua_CFunction fn);

 private:
  void Set(std::string_view name, lua_CFunction guard, bool method);
  Binder& b_;
  ClassInfo* cls_;
};

class Binder {
 public:
  // Targets the global table.
  explicit Binder(lua_State* L);
  // Targets the table global[module] (created when missing).
  Binder(lua_State* L, std::string_view module);
  ~Binder();
  Binder(const Binder&) = delete;
  Binder& operator=(const Binder&) = delete;

  lua_State* L() const { return L_; }
  StateCore& core() const { return *core_; }
  // Pushes the target table.
  void PushTarget() const { lua_rawgeti(L_, LUA_REGISTRYINDEX, target_ref_); }

  template <typename T>
  ClassBuilder<T> Class(std::string_view name) {
    return ClassBuilder<T>(*this, MakeClass(typeid(T), name, DefaultAlive<T>()));
  }
  template <typename T>
  requires IsValueType<T> ValueBuilder<T> Value();

  template <auto F>
  Binder& Function(std::string_view name) {
    static_assert(!detail::Sig<decltype(F)>::kMember, "Function takes a free or static function");
    SetFunction(name, &detail::Guard<&detail::CallImpl<F, void>>);
    return *this;
  }
  Binder& Raw(std::string_view name, lua_CFunction fn);
  Binder& Enum(std::string_view name,
               std::initializer_list<std::pair<const char*, lua_Number>> values);
  Binder& Constant(std::string_view name, lua_Number value);

  // Internal: storage of qualified names for call sites.
  const char* Intern(std::string s);
  CallSite* NewSite(const char* name, ClassInfo* cls, bool method);

 private:
  template <typename T>
  static bool (*DefaultAlive())(void*) {
    if constexpr (requires(const T& t) { t.IsDestroyed(); }) {
      return [](void* p) { return !static_cast<const T*>(p)->IsDestroyed(); };
    } else if constexpr (requires(const T& t) { static_cast<bool>(t.destroyed()); }) {
      return [](void* p) { return !static_cast<const T*>(p)->destroyed(); };
    } else {
      return nullptr;
    }
  }
  ClassInfo* MakeClass(std::type_index type, std::string_view name, bool (*alive)(void*));
  ClassInfo* MakeValueClass(std::type_index type, const char* name);
  void SetFunction(std::string_view name, lua_CFunction guard);

  lua_State* L_;
  StateCore* core_;
  int target_ref_ = LUA_NOREF;
  std::string module_;

  template <typename T>
  friend class ClassBuilder;
};

// ---- template definitions -----------------------------------------------------------------------

namespace detail {
// Copies every entry of table `from` missing in table `to` (both registry refs).
void CopyMissing(lua_State* L, int from_ref, int to_ref);
void PushSiteClosure(lua_State* L, CallSite* site, lua_CFunction guard);
// Sets field `key` of the table held by registry ref `table_ref` to the one value `push()` pushes
// (the stack is left as it was).
template <typename Push>
void SetRefField(lua_State* L, int table_ref, const char* key, Push&& push) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, table_ref);
  push();
  lua_setfield(L, -2, key);
  lua_pop(L, 1);
}
// Stores the closure of `guard` over `site` as field `key` of the table held by registry ref
// `table_ref`.
void SetSiteClosure(lua_State* L, int table_ref, const char* key, CallSite* site,
                    lua_CFunction guard);
}  // namespace detail

template <typename T>
const char* ClassBuilder<T>::Qualify(std::string_view member) {
  return b_.Intern(cls_->name + "." + std::string(member));
}

template <typename T>
template <typename B>
ClassBuilder<T>& ClassBuilder<T>::Base() {
  static_assert(std::is_base_of_v<B, T>, "Base<B>() needs B to be a base of T");
  ClassInfo* base = b_.core().Find(typeid(B));
  if (base == nullptr) throw std::logic_error("bind the base class before " + cls_->name);
  cls_->bases.emplace_back(base,
                           [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
  lua_State* L = b_.L();
  detail::CopyMissing(L, base->table_ref, cls_->table_ref);
  detail::CopyMissing(L, base->getters_ref, cls_->getters_ref);
  detail::CopyMissing(L, base->setters_ref, cls_->setters_ref);
  if (base->index_by_function) detail::IndexWithGetters(L, cls_);
  if (base->alive) {
    auto base_alive = base->alive;
    auto own = cls_->alive;
    cls_->alive = [base_alive, own](void* p) {
      return base_alive(static_cast<B*>(static_cast<T*>(p))) && (!own || own(p));
    };
  }
  return *this;
}

template <typename T>
void ClassBuilder<T>::Compose(bool (*own)(void*)) {
  auto prev = cls_->alive;
  cls_->alive = [prev, own](void* p) { return own(p) && (!prev || prev(p)); };
}

template <typename T>
template <auto G, auto S>
ClassBuilder<T>& ClassBuilder<T>::Property(std::string_view name) {
  lua_State* L = b_.L();
  const char* q = Qualify(name);
  CallSite* site = b_.NewSite(q, cls_, true);
  std::string key(name);
  detail::IndexWithGetters(L, cls_);
  if constexpr (std::is_member_object_pointer_v<decltype(G)>) {
    using M = std::remove_cvref_t<decltype(std::declval<T&>().*G)>;
    detail::SetSiteClosure(L, cls_->getters_ref, key.c_str(), site,
                           &detail::Guard<&detail::GetField<T, M, G>>);
    if constexpr (!std::is_const_v<std::remove_reference_t<decltype(std::declval<T&>().*G)>>) {
      detail::SetSiteClosure(L, cls_->setters_ref, key.c_str(), site,
                             &detail::Guard<&detail::SetField<T, M, G>>);
    }
  } else {
    detail::SetSiteClosure(L, cls_->getters_ref, key.c_str(), site,
                           &detail::Guard<&detail::CallImpl<G, T>>);
    if constexpr (!std::is_same_v<decltype(S), std::nullptr_t>) {
      detail::SetSiteClosure(L, cls_->setters_ref, key.c_str(), site,
                             &detail::Guard<&detail::CallImpl<S, T>>);
    }
  }
  return *this;
}

template <typename T>
template <auto G, auto S>
ClassBuilder<T>& ClassBuilder<T>::StaticProperty(std::string_view name) {
  lua_State* L = b_.L();
  CallSite* site = b_.NewSite(Qualify(name), cls_, false);
  std::string key(name);
  detail::SetSiteClosure(L, cls_->static_getters_ref, key.c_str(), site,
                         &detail::Guard<&detail::CallImpl<G, T>>);
  if constexpr (!std::is_same_v<decltype(S), std::nullptr_t>) {
    detail::SetSiteClosure(L, cls_->static_setters_ref, key.c_str(), site,
                           &detail::Guard<&detail::CallImpl<S, T>>);
  }
  return *this;
}

template <typename T>
ClassBuilder<T>& ClassBuilder<T>::Add(std::string_view name, lua_CFunction guard,
                                      bool (*match)(lua_State*), int arity, bool method) {
  lua_State* L = b_.L();
  std::string key(name);
  const char* q = Qualify(name);
  // Overload sets live in the class info; the first overload stays a direct closure (no
  // dispatch on the hot path) until a second one of the same name arrives.
  ClassInfo::OverloadSet* set = nullptr;
  for (auto& s : cls_->overload_sets) {
    if (s->qualified == q) set = s.get();
  }
  if (set == nullptr) {
    cls_->overload_sets.push_back(std::make_unique<ClassInfo::OverloadSet>());
    set = cls_->overload_sets.back().get();
    set->qualified = q;
  }
  set->list.push_back({guard, match, arity});
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls_->table_ref);
  CallSite* site = b_.NewSite(q, cls_, method);
  if (set->list.size() == 1) {
    detail::PushSiteClosure(L, site, guard);
  } else {
    lua_pushlightuserdata(L, site);
    lua_pushlightuserdata(L, set);
    lua_pushcclosure(L, &detail::Dispatch, 2);
  }
  lua_setfield(L, -2, key.c_str());
  lua_pop(L, 1);
  return *this;
}

template <typename T>
ClassBuilder<T>& ClassBuilder<T>::Constant(std::string_view name, lua_Number value) {
  lua_State* L = b_.L();
  detail::SetRefField(L, cls_->table_ref, std::string(name).c_str(),
                      [&] { lua_pushnumber(L, value); });
  return *this;
}

template <typename T>
ClassBuilder<T>& ClassBuilder<T>::Enum(
    std::string_view name, std::initializer_list<std::pair<const char*, lua_Number>> values) {
  lua_State* L = b_.L();
  detail::SetRefField(L, cls_->table_ref, std::string(name).c_str(), [&] {
    lua_createtable(L, 0, static_cast<int>(values.size()));
    for (auto& [k, v] : values) {
      lua_pushnumber(L, v);
      lua_setfield(L, -2, k);
    }
  });
  return *this;
}

template <typename T>
ClassBuilder<T>& ClassBuilder<T>::Raw(std::string_view name, lua_CFunction fn) {
  lua_State* L = b_.L();
  detail::SetRefField(L, cls_->table_ref, std::string(name).c_str(),
                      [&] { lua_pushcfunction(L, fn); });
  return *this;
}

namespace detail {
template <typename T>
int ValueNew(lua_State* L) {
  T v{};
  int i = 1;
  for (const auto& f : ValueType<T>::kFields) {
    v.*(f.member) = static_cast<float>(lua_tonumber(L, i++));  // missing fields read as 0
  }
  Stack<T>::Push(L, v);
  return 1;
}
template <typename T>
int ValueEq(lua_State* L) {
  T a = Stack<T>::Get(L, 1), b = Stack<T>::Get(L, 2);
  bool eq = true;
  for (const auto& f : ValueType<T>::kFields) eq = eq && a.*(f.member) == b.*(f.member);
  lua_pushboolean(L, eq);
  return 1;
}
template <typename T>
int ValueToString(lua_State* L) {
  luaL_Buffer buf;
  luaL_buffinit(L, &buf);
  luaL_addstring(&buf, "(");
  bool first = true;
  for (const auto& f : ValueType<T>::kFields) {
    if (!first) luaL_addstring(&buf, ", ");
    first = false;
    lua_getfield(L, 1, f.name);
    lua_pushfstring(L, "%f", lua_tonumber(L, -1));
    lua_remove(L, -2);
    luaL_addvalue(&buf);
  }
  luaL_addstring(&buf, ")");
  luaL_pushresult(&buf);
  return 1;
}
}  // namespace detail

template <typename T>
requires IsValueType<T> ValueBuilder<T> Binder::Value() {
  ClassInfo* cls = MakeValueClass(typeid(T), ValueType<T>::kName);
  lua_State* L = L_;
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->table_ref);
  lua_pushcfunction(L, &detail::ValueNew<T>);
  lua_setfield(L, -2, "New");
  lua_pop(L, 1);
  luaL_getmetatable(L, ValueType<T>::kName);
  lua_pushcfunction(L, &detail::ValueEq<T>);
  lua_setfield(L, -2, "__eq");
  lua_pushcfunction(L, &detail::ValueToString<T>);
  lua_setfield(L, -2, "__tostring");
  lua_pop(L, 1);
  return ValueBuilder<T>(*this, cls);
}

template <typename T>
requires IsValueType<T>
void ValueBuilder<T>::Set(std::string_view name, lua_CFunction guard, bool method) {
  lua_State* L = b_.L();
  CallSite* site = b_.NewSite(b_.Intern(cls_->name + "." + std::string(name)), cls_, method);
  detail::SetSiteClosure(L, cls_->table_ref, std::string(name).c_str(), site, guard);
}

template <typename T>
requires IsValueType<T>
template <auto F>
ValueBuilder<T>& ValueBuilder<T>::Meta(const char* event) {
  lua_State* L = b_.L();
  CallSite* site = b_.NewSite(b_.Intern(cls_->name + "." + event), cls_, false);
  luaL_getmetatable(L, ValueType<T>::kName);
  detail::PushSiteClosure(L, site, &detail::Guard<&detail::CallImpl<F, T>>);
  lua_setfield(L, -2, event);
  lua_pop(L, 1);
  return *this;
}

template <typename T>
requires IsValueType<T> ValueBuilder<T>
&ValueBuilder<T>::Raw(std::string_view name, lua_CFunction fn) {
  lua_State* L = b_.L();
  detail::SetRefField(L, cls_->table_ref, std::string(name).c_str(),
                      [&] { lua_pushcfunction(L, fn); });
  return *this;
}

}  // namespace orv::host::lua
