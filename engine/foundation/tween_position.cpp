/*
 * Builds a move tween: Refresh puts a live target at its start, creates the world or local move,
 * stores it and returns what InitlizeRegister yields.
 */
#include "engine/foundation/tween_position.h"

#include "engine/log/q_log.h"
#include "host/tween/transform_tweens.h"

namespace orv {

host::tween::TweenPtr TweenPosition::Refresh() {
  if (!host::Alive(target)) {
    QLog::LogWarning("tween is nill, please check param!");
    return nullptr;
  }
  auto& manager = host::tween::TweenManager::Default();
  // Any value other than MoveWorld is treated as local.
  if (tweenAminType == TweenAminType::MoveWorld) {
    target->SetPosition(from);
    tween = host::tween::DoMove(manager, target, to, duration, snapping);
  } else {
    target->SetLocalPosition(from);
    tween = host::tween::DoLocalMove(manager, target, to, duration, snapping);
  }
  return InitlizeRegister();
}

}  // namespace orv
