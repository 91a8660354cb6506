/*
 * LateUpdate copies the target's position while a follow flag is set and the target is alive;
 * Start sets the frame the limited follow counts from.
 */
#include "engine/ui_lists/scroll_view_effect_identify.h"

#include "host/loop/time.h"

namespace orv {

std::shared_ptr<host::Transform> ScrollViewEffectIdentify::Target() const {
  auto t = m_Target.lock();
  return host::Alive(t) ? t : nullptr;
}

void ScrollViewEffectIdentify::Start() { m_CreateFrame = host::Time::frameCount(); }

void ScrollViewEffectIdentify::LateUpdate() {
  auto target = Target();
  auto self = transform();
  if (!self) return;
  if (m_FollowPositionTargetByOne) {
    if (target) self->SetPosition(target->position());
    // Checked after the copy: started on frame 100, it still follows on frame 130.
    if (host::Time::frameCount() - m_CreateFrame >= UpdateByOnePositionFrame)
      m_FollowPositionTargetByOne = false;
  }
  if (m_FollowTarget && target) self->SetPosition(target->position());
}

}  // namespace orv
