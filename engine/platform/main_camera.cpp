/*
 * Serves the main camera from one shared pointer, testing at each access that it still lives and
 * asking the platform again otherwise.
 */
#include "engine/platform/main_camera.h"

#include "host/scene/object.h"

namespace orv {

std::shared_ptr<host::Camera> MainCamera::Get() {
  if (!host::Alive(camera_)) camera_ = host::Camera::main();
  return host::Alive(camera_) ? camera_ : nullptr;
}

std::shared_ptr<host::SceneObject> MainCamera::Scenode() {
  auto camera = Get();
  return camera ? camera->gameObject() : nullptr;
}

void MainCamera::Forget() { camera_.reset(); }

}  // namespace orv
