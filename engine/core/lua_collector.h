#pragma once
// Registry from a class to its clean-up method, run on an object by Collector. The method is
// registered with the class (C++ has no lookup of methods by name); an error raised by the call is
// caught and logged as a warning. Main thread only.

#include <functional>
#include <map>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "engine/foundation/singleton.h"

namespace orv {

class LuaCollector : public Singleton<LuaCollector> {
 public:
  using Method = std::function<void(void*)>;

  void Init();
  bool IsInit() const { return mInit; }
  // The first registration of a class stays.
  template <typename T>
  void RegisterCollector(const std::string& methodName, std::function<void(T&)> method) {
    RegisterCollector(typeid(T), methodName,
                      [m = std::move(method)](void* p) { m(*static_cast<T*>(p)); });
  }
  void RegisterCollector(std::type_index t, const std::string& methodName, Method method);
  // Runs the method registered for the exact class of obj (nothing when none).
  template <typename T>
  void Collector(T& obj) {
    Collector(typeid(obj), dynamic_cast_void(&obj));
  }
  void Collector(std::type_index t, void* obj);

 private:
  template <typename T>
  static void* dynamic_cast_void(T* p) {
    if constexpr (std::is_polymorphic_v<T>) {
      return dynamic_cast<void*>(p);
    } else {
      return p;
    }
  }
  bool mInit = false;
  std::map<std::type_index, std::pair<std::string, Method>> mType2DestroyFun;
};

}  // namespace orv
