#include "engine/effects/image_effect_manager.h"

namespace orv {

std::shared_ptr<host::Camera> ImageEffectManager::GetMainCamera() {
  if (!host::Alive(m_mainCamera)) m_mainCamera = host::Camera::main();
  return host::Alive(m_mainCamera) ? m_mainCamera : nullptr;
}

std::shared_ptr<host::SceneObject> ImageEffectManager::GetMainCameraScenode() {
  auto camera = GetMainCamera();
  return camera ? camera->gameObject() : nullptr;
}

bool ImageEffectManager::IsCameraMainValid() {
  auto camera = host::Camera::main();
  return host::Alive(camera) && host::Alive(camera->gameObject());
}

}  // namespace orv
