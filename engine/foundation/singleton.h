#pragma once
// One shared instance per class, made on first use with the class's parameterless constructor.
// Main thread only, like the managers it holds; worker threads only read instances that the main
// thread created before starting them. DestroyInstance drops the holder's reference (objects held
// elsewhere stay valid) so tests and restarts can begin from a fresh instance. A made instance is
// listed in the InstanceRegistry (the engine reset destroys it) until DestroyInstance.

#include <memory>

#include "engine/foundation/instance_registry.h"

namespace orv {

template <typename T>
class Singleton {
 public:
  static T& Instance() { return *GetInstance(); }
  static T* GetInstance() {
    if (!instance_) Make();
    return instance_.get();
  }
  // Never creates: 0 answers the current instance (null before the first creation), others null.
  static T* GetInstance(int i) { return i == 0 ? instance_.get() : nullptr; }
  static std::shared_ptr<T> SharedInstance() {
    GetInstance();
    return instance_;
  }
  static void CreateInstance() {
    if (!instance_) Make();
  }
  static void DestroyInstance() {
    InstanceRegistry::Forget(&Singleton::DestroyInstance);
    instance_.reset();
  }

 protected:
  Singleton() = default;

 private:
  // Listed after the constructor ran: instances it made are listed first and so destroyed after.
  static void Make() {
    instance_ = std::make_shared<T>();
    InstanceRegistry::Register(&Singleton::DestroyInstance);
  }

  static inline std::shared_ptr<T> instance_;
};

}  // namespace orv
