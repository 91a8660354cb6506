/*
 * Provides an assertion that throws with the object's name, and a tween that fades a canvas group
 * between two alpha values.
 */
#include "engine/foundation/vexil_static_funciton.h"

#include <stdexcept>
#include <string>

#include "host/tween/tween_manager.h"

namespace orv {

void VexilStaticFunciton::Assert(const std::shared_ptr<host::Object>& o, bool condition) {
  if (condition) return;
  // The name is read only from a living object; a null or destroyed one is reported as "null".
  std::string text = host::Alive(o) ? o->name() : "null";
  throw std::runtime_error(text + ": Assert hit in PlinthAsyncUtil package!");
}

host::tween::TweenPtr VexilStaticFunciton::StartObjectAlpha(
    const std::shared_ptr<host::CanvasGroup>& comp, const host::lua::FunctionRef&, float start,
    float endvalue, float duration) {
  // A weak reference keeps the tween from prolonging the group's life; once the group is gone or
  // destroyed, further steps do nothing.
  std::weak_ptr<host::CanvasGroup> group = comp;
  auto tween = host::tween::TweenManager::Default().To<float>([start] { return start; },
                                                              [group](const float& alpha) {
                                                                auto g = group.lock();
                                                                if (host::Alive(g))
                                                                  g->SetAlpha(alpha);
                                                              },
                                                              endvalue, duration);
  tween->SetDelay(0);
  return tween;
}

}  // namespace orv
