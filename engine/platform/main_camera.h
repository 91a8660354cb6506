#pragma once
// MainCamera: the cached main camera (the camera on the object tagged as the main camera), looked
// up once and kept until that camera is destroyed. The quality tiers and the statistics panel
// reach it here; the effects, weather, model picking, shadows and afterimages through
// ImageEffectManager, which answers the same cache. Class-wide state; main thread only.

#include <memory>

#include "host/render/camera.h"
#include "host/scene/scene_object.h"

namespace orv {

class MainCamera {
 public:
  // The cached camera, refilled from the platform's main camera while the cache is empty or its
  // camera destroyed; may be none.
  static std::shared_ptr<host::Camera> Get();
  // The scene object of Get(), or none.
  static std::shared_ptr<host::SceneObject> Scenode();
  // Empties the cache (tests).
  static void Forget();

 private:
  static inline std::shared_ptr<host::Camera> camera_;
};

}  // namespace orv
