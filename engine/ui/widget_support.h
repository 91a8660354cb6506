#pragma once
// Small pieces the image widgets share: the shader lookup of the interface (the shader manager's
// hook when installed, else the engine's lookup by name), the grey look, and the cached
// lookup of a sibling component.
//
// Main thread only.

#include <memory>
#include <string>

#include "host/render/material.h"
#include "host/render/shader.h"
#include "host/scene/scene_object.h"
#include "host/ui/graphic.h"

namespace orv {

// The shader of that name; null when neither lookup has it.
std::shared_ptr<host::Shader> LookupUIShader(const std::string& name);

// Gives the graphic its default material, and with `grey` the grey material of
// "UI/ImageGreyShader", made on the first switch and kept in `grey_material` for every later one.
void ApplyGreyLook(host::Graphic& graphic, bool grey,
                   std::shared_ptr<host::Material>& grey_material);

// A widget's cached sibling component of type T. A copy of the widget (a template copy, another
// object) starts empty, so it never reaches the original's object.
template <typename T>
class SiblingCache {
 public:
  SiblingCache() = default;
  SiblingCache(const SiblingCache&) {}
  SiblingCache& operator=(const SiblingCache&) {
    cached_.reset();
    return *this;
  }

  // The cached component, else the object's (cached); null when it has none.
  std::shared_ptr<T> Find(const host::SceneObject* go) {
    if (auto c = cached_.lock(); host::Alive(c)) return c;
    auto c = host::Alive(go) ? go->GetComponent<T>() : nullptr;
    cached_ = c;
    return c;
  }
  // The cached component only (no lookup); null when none is cached or it is gone.
  std::shared_ptr<T> Cached() const {
    auto c = cached_.lock();
    return host::Alive(c) ? c : nullptr;
  }
  // As Find, adding one when the object has none.
  std::shared_ptr<T> GetOrAdd(host::SceneObject* go) {
    auto c = Find(go);
    if (!c && host::Alive(go)) {
      c = go->AddComponent<T>();
      cached_ = c;
    }
    return c;
  }

 private:
  std::weak_ptr<T> cached_;
};

}  // namespace orv
