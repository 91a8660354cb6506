#pragma once
// Lua view of the single-instance holder: one Lua class per held manager, named "Singleton_"
// followed by the manager's full name with "." as "_" ("Singleton_ShaderManager"), with
//   GetInstance()        the instance, created on first use
//   GetInstance(n)       never creates: n truncated to an integer; 0 the current instance
//                        (nil before the first creation), any other value nil
//   CreateInstance()     creates when absent
//   DestroyInstance()    drops the holder's reference (objects Lua still holds stay valid)
//   New()                an object of the stateless holder type itself
//   Instance             read-only, the same as GetInstance()
// Any other argument count of GetInstance is a Lua error (the binder's overload dispatch).
//
// The held class must be bound before its holder (the instance crosses as that class). Access
// goes through SingletonAccess<T>, which is Singleton<T> unless a manager keeps its one instance
// elsewhere and says so with a specialisation. Main thread only, like the holder.

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/foundation/singleton.h"
#include "host/lua/binder.h"

namespace orv {

// How the Lua holder reaches the instance of T.
template <typename T>
struct SingletonAccess {
  static std::shared_ptr<T> Get() { return Singleton<T>::SharedInstance(); }
  // Null when there is no instance; never creates.
  static std::shared_ptr<T> Current() {
    return Singleton<T>::GetInstance(0) != nullptr ? Singleton<T>::SharedInstance() : nullptr;
  }
  static void Create() { Singleton<T>::CreateInstance(); }
  static void Destroy() { Singleton<T>::DestroyInstance(); }
};

// The stateless holder object that "New" makes: carries nothing, stores nothing.
template <typename T>
struct SingletonHolder {};

namespace singleton_lua_detail {

template <typename T>
std::shared_ptr<T> GetInstance() {
  return SingletonAccess<T>::Get();
}

template <typename T>
std::shared_ptr<T> GetInstanceAt(double i) {
  // Truncated toward zero; NaN and values outside the int range are not 0, so they answer nil.
  if (!(std::trunc(i) == 0.0)) return nullptr;
  return SingletonAccess<T>::Current();
}

template <typename T>
void CreateInstance() {
  SingletonAccess<T>::Create();
}

template <typename T>
void DestroyInstance() {
  SingletonAccess<T>::Destroy();
}

// "Instance" is read-only: without a setter the class table would store the value and hide the
// property from then on.
[[noreturn]] inline void RefuseInstanceWrite(host::lua::Value) {
  throw std::runtime_error("Instance is read-only");
}

}  // namespace singleton_lua_detail

// Binds the holder of T under `lua_name` (the "Singleton_..." name).
template <typename T>
void BindSingleton(host::lua::Binder& b, std::string_view lua_name) {
  namespace d = singleton_lua_detail;
  b.Class<SingletonHolder<T>>(lua_name)
      .template Constructor<>()
      .template Static<&d::GetInstance<T>>("GetInstance")
      .template Static<&d::GetInstanceAt<T>>("GetInstance")
      .template Static<&d::CreateInstance<T>>("CreateInstance")
      .template Static<&d::DestroyInstance<T>>("DestroyInstance")
      .template StaticProperty<&d::GetInstance<T>, &d::RefuseInstanceWrite>("Instance");
}

}  // namespace orv
