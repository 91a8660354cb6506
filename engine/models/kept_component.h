#pragma once
// The one component of a process-wide object that survives scene loads: the component on the
// object `holder` points at, added when missing; without a live object, a new one named `name`
// is made and kept across scene loads first. Main thread only.
#include <memory>

#include "host/scene/object.h"
#include "host/scene/scene_object.h"

namespace orv {

template <typename T>
std::shared_ptr<T> KeptComponent(std::shared_ptr<host::SceneObject>& holder, const char* name) {
  if (!host::Alive(holder)) {
    holder = host::SceneObject::Create(name);
    host::Object::DontDestroyOnLoad(holder);
  }
  if (auto existing = holder->GetComponent<T>()) return existing;
  return holder->AddComponent<T>();
}

}  // namespace orv
