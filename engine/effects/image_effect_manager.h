#pragma once
// ImageEffectManager: the static switchboard of the full-screen effects on the main camera's
// object. For now the shared main camera: looked up once and cached until that camera is
// destroyed; weather, model picking, shadows, afterimages, quality tiers and the statistics panel
// reach the main camera through it. Main thread only.
#include <memory>

#include "host/render/camera.h"
#include "host/scene/scene_object.h"

namespace orv {

class ImageEffectManager {
 public:
  // The cached main camera, refilled from the platform's main camera (the camera on the object
  // tagged as the main camera) while the cache is empty or its camera destroyed; may be none.
  static std::shared_ptr<host::Camera> GetMainCamera();
  // The scene object of GetMainCamera(), or none.
  static std::shared_ptr<host::SceneObject> GetMainCameraScenode();
  // The platform's current main camera (looked up afresh) and its object both exist.
  static bool IsCameraMainValid();

 private:
  static inline std::shared_ptr<host::Camera> m_mainCamera;
};

}  // namespace orv
