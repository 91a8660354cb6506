/*
 * Keeps one routine-hosting component on a scene object of its own. Only a weak pointer is held
 * here, so Init can make a new one after destruction.
 */
#include "engine/ui/screenshot_manager.h"

#include "host/scene/scene_object.h"

namespace orv {

void ScreenshotManager::Init() {
  if (Instance()) return;
  instance = host::SceneObject::Create("ScreenshotManager")->AddComponent<ScreenshotManager>();
}

std::shared_ptr<ScreenshotManager> ScreenshotManager::Instance() {
  auto live = instance.lock();
  return host::Alive(live) ? live : nullptr;
}

host::RoutineHandle ScreenshotManager::StartContinueIterator(host::Routine routine) {
  return StartRoutine(std::move(routine));
}

}  // namespace orv
