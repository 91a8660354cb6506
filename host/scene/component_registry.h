#pragma once
// Component types by name: the explicit list of the types that object templates, AddComponent by
// name and GetComponent by name may use. Nothing registers itself: the runner (or a test) calls
// Register for each type in one place. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace orv::host {

class Component;

class ComponentRegistry {
 public:
  using Factory = std::function<std::shared_ptr<Component>()>;

  template <typename T>
  static void Register(std::string name) {
    Register(std::move(name), typeid(T), [] { return std::make_shared<T>(); });
  }
  // Registering a name again replaces its entry.
  static void Register(std::string name, std::type_index type, Factory factory);

  // A new unattached component; null with an error logged when the name is unknown.
  static std::shared_ptr<Component> Create(std::string_view name);
  // A fresh default instance of the same registered type; null when the type is not registered.
  static std::shared_ptr<Component> CreateSameType(const Component& component);
  // The registered name of the component's type; empty when not registered.
  static std::string NameOf(const Component& component);
  static bool Contains(std::string_view name);
  static std::vector<std::string> names();
  static void Clear();
};

}  // namespace orv::host
