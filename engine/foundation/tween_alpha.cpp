/*
 * Settles which canvas group to drive, creates a float tween that writes its alpha, then leaves
 * the shared settings and callbacks to InitlizeRegister.
 */
#include "engine/foundation/tween_alpha.h"

#include "engine/log/q_log.h"
#include "host/scene/scene_object.h"
#include "host/tween/transform_tweens.h"
#include "host/tween/tween_manager.h"

namespace orv {

host::tween::TweenPtr TweenAlpha::Refresh() {
  // A live group, found earlier or set from outside, is reused, and `target` is then not
  // consulted.
  if (!host::Alive(canvasGroup)) {
    if (!host::Alive(target)) {
      QLog::LogWarning("tween is nill, please check param!");
      return nullptr;
    }
    auto go = target->gameObject();
    canvasGroup = go->GetComponent<host::CanvasGroup>();
    if (!canvasGroup && host::Alive(go)) canvasGroup = go->AddComponent<host::CanvasGroup>();
    if (!canvasGroup) {
      QLog::LogWarning("tween is nill, please check param!");
      return nullptr;
    }
  }
  const float start = from;
  // Held weakly, so a running tween's setter does not keep the group alive; once it is gone,
  // updates are skipped.
  std::weak_ptr<host::CanvasGroup> group = canvasGroup;
  auto t =
      host::tween::TweenManager::Default().To<float>([start] { return start; },
                                                     [group](const float& a) {
                                                       if (auto g = group.lock(); host::Alive(g))
                                                         g->SetAlpha(a);
                                                     },
                                                     to, duration);
  t->SetTarget(host::tween::RefOf(canvasGroup));
  // Stored first, because InitlizeRegister works on the field.
  tween = t;
  return InitlizeRegister();
}

}  // namespace orv
