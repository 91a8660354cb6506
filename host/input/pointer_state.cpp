/*
 * Keeps pointer state by stamping changes with the number of the frame they belong to, always one
 * past the current count. Queries compare those stamps with the current frame, so a press or a
 * scroll expires by itself once Time::frameCount() advances. Touches live in slots that outlast
 * their end until a later BeginTouch prunes them.
 */
#include "host/input/pointer_state.h"

#include <algorithm>

#include "host/loop/time.h"

namespace orv::host {

PointerState& PointerState::Instance() {
  static PointerState state;
  return state;
}

void PointerState::Reset() { *this = PointerState(); }

int PointerState::Frame() { return Time::frameCount(); }
int PointerState::NextFrame() { return Time::frameCount() + 1; }

bool PointerState::GetMouseButtonDown(int button) const {
  return button >= 0 && button < kButtons && buttons_[button].down_frame == Frame();
}
// The release frame still counts as held: a button released during frame 5 is stamped 6, reads
// true in frame 6 and false in frame 7.
bool PointerState::GetMouseButton(int button) const {
  if (button < 0 || button >= kButtons) return false;
  const Button& b = buttons_[button];
  return b.held || b.up_frame == Frame();
}
bool PointerState::GetMouseButtonUp(int button) const {
  return button >= 0 && button < kButtons && buttons_[button].up_frame == Frame();
}
Vector2 PointerState::mouseScrollDelta() const {
  return scroll_frame_ == Frame() ? scroll_ : Vector2::zero();
}

void PointerState::PressMouseButton(int button) {
  if (button < 0 || button >= kButtons) return;
  mouse_present_ = true;
  buttons_[button].held = true;
  buttons_[button].down_frame = NextFrame();
}
void PointerState::ReleaseMouseButton(int button) {
  // Releasing a button that is not held leaves no up stamp.
  if (button < 0 || button >= kButtons || !buttons_[button].held) return;
  buttons_[button].held = false;
  buttons_[button].up_frame = NextFrame();
}
void PointerState::AddScroll(const Vector2& delta) {
  // The first scroll for a new frame drops the old amount; further ones for that frame add up.
  if (scroll_frame_ != NextFrame()) scroll_ = Vector2::zero();
  scroll_ += delta;
  scroll_frame_ = NextFrame();
}

// Skips ended slots, so an id can begin again while its former touch is still being reported.
PointerState::TouchSlot* PointerState::Find(int id) {
  for (auto& t : touches_)
    if (t.id == id && t.ended_frame < 0) return &t;
  return nullptr;
}

void PointerState::Prune() {
  const int now = Frame();
  // Slots ending this frame or the next are kept, since touches() still has to report them.
  std::erase_if(touches_,
                [now](const TouchSlot& t) { return t.ended_frame >= 0 && t.ended_frame < now; });
}

bool PointerState::BeginTouch(int id, const Vector2& position) {
  Prune();
  if (Find(id)) return false;
  TouchSlot t;
  t.id = id;
  t.position = position;
  t.frame_start = position;
  t.began_frame = NextFrame();
  touches_.push_back(t);
  return true;
}

bool PointerState::MoveTouch(int id, const Vector2& position) {
  TouchSlot* t = Find(id);
  if (!t) return false;
  // Only the first move for a frame records the start. Moves from x 10 to 12 and then 15 thus give
  // a delta of 5, not 3.
  if (t->moved_frame != NextFrame()) t->frame_start = t->position;
  t->position = position;
  t->moved_frame = NextFrame();
  return true;
}

bool PointerState::EndTouch(int id, const Vector2& position) {
  TouchSlot* t = Find(id);
  if (!t) return false;
  // Must precede the ended stamp, because Find no longer returns an ended slot. MoveTouch adds no
  // slot, so `t` stays valid.
  MoveTouch(id, position);
  t->ended_frame = NextFrame();
  return true;
}

std::vector<Touch> PointerState::touches() const {
  const int now = Frame();
  std::vector<Touch> out;
  for (const auto& t : touches_) {
    if (t.began_frame > now) continue;                        // begins next frame
    if (t.ended_frame >= 0 && t.ended_frame < now) continue;  // gone
    Touch o;
    o.fingerId = t.id;
    o.position = t.position;
    const bool moved = t.moved_frame == now;
    o.deltaPosition = moved ? t.position - t.frame_start : Vector2::zero();
    // The order sets priority: a touch that began and ended for the same frame reports Ended, and
    // one that began and moved reports Began with its delta.
    if (t.ended_frame == now)
      o.phase = TouchPhase::Ended;
    else if (t.began_frame == now)
      o.phase = TouchPhase::Began;
    else if (moved)
      o.phase = TouchPhase::Moved;
    else
      o.phase = TouchPhase::Stationary;
    out.push_back(o);
  }
  return out;
}

}  // namespace orv::host
