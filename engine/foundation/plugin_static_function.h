#pragma once
// Small shared operations on scene objects and interface graphics. Static; main thread only.
// (The rest of the class's operations come with the interface framework.)

#include <memory>

#include "host/scene/scene_object.h"
#include "host/ui/maskable_graphic.h"

namespace orv {

class PluginStaticFunction {
 public:
  // The object's graphic that masks can clip, or null (also for a null or destroyed object).
  static std::shared_ptr<host::MaskableGraphic> GetGraphic(
      const std::shared_ptr<host::SceneObject>& go);
  // Keeps red, green and blue and sets the alpha; nothing for a null graphic or when the alpha
  // already equals `a` exactly (no write at all, so nothing is marked for redrawing).
  static void SetMaskableGraphicAlpha(const std::shared_ptr<host::MaskableGraphic>& graphic,
                                      float a);
  // Adds a T to the transform's scene object and returns it (null for a null transform).
  template <typename T>
  static std::shared_ptr<T> AddComponent(const std::shared_ptr<host::Transform>& transform) {
    if (!host::Alive(transform) || !host::Alive(transform->gameObject())) return nullptr;
    return transform->gameObject()->AddComponent<T>();
  }
};

}  // namespace orv
