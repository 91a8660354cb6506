/*
 * Keeps one hidden component in the scene whose Update drives the default tween manager, and makes
 * a new one when the last is gone.
 */
#include "host/tween/tween_runner.h"

#include "host/loop/time.h"
#include "host/scene/scene_object.h"
#include "host/tween/tween_manager.h"

namespace orv::host::tween {
namespace {

// The runner's object is owned by the scene; this only finds it again.
std::weak_ptr<TweenRunner>& Slot() {
  static std::weak_ptr<TweenRunner> runner;
  return runner;
}

}  // namespace

std::shared_ptr<TweenRunner> TweenRunner::Current() {
  auto runner = Slot().lock();
  // A weak pointer can still lock after the host has destroyed the component or its object, so
  // both are checked; otherwise EnsureRunning would not replace a dead runner.
  if (!runner || runner->destroyed() || !runner->sceneObject() ||
      runner->sceneObject()->destroyed()) {
    return nullptr;
  }
  return runner;
}

void TweenRunner::EnsureRunning() {
  if (Current()) return;
  auto object = SceneObject::Create(kObjectName);
  object->SetHideFlags(HideFlags::HideAndDontSave);
  Object::DontDestroyOnLoad(object);
  Slot() = object->AddComponent<TweenRunner>();
}

void TweenRunner::Update() { TweenManager::Default().Update(Time::deltaTime()); }

}  // namespace orv::host::tween
