#pragma once
// Small pieces the image widgets share: the shader lookup of the interface (the shader manager's
// hook when installed, else the engine's lookup by name), the grey look, and the cached
// get-or-add of a sibling component.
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

// The cached component, else the object's, else a new one (the cache then holds it).
template <typename T>
std::shared_ptr<T> CachedOrAdd(std::weak_ptr<T>& cache, host::SceneObject* go) {
  if (auto c = cache.lock(); host::Alive(c)) return c;
  if (!host::Alive(go)) return nullptr;
  auto c = go->GetComponent<T>();
  if (!c) c = go->AddComponent<T>();
  cache = c;
  return c;
}

}  // namespace orv

namespace orv {

// The cached component, else the object's (the cache then holds it); null when neither.
template <typename T>
std::shared_ptr<T> CachedOrFind(std::weak_ptr<T>& cache, const host::SceneObject* go) {
  if (auto c = cache.lock(); host::Alive(c)) return c;
  if (!go) return nullptr;
  auto c = go->GetComponent<T>();
  if (c) cache = c;
  return c;
}

}  // namespace orv
