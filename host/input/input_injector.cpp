/*
 * Turns pointer actions into InputScript calls, remembering which touches are down and where. That
 * memory rejects impossible steps and supplies each move's delta. It changes at the call itself,
 * while readers of Input see the result only after the next Input::BeginFrame.
 */
#include "host/input/input_injector.h"

#include <map>

#include "host/input/input.h"

namespace orv::host {
namespace {

struct Pointers {
  std::map<int, Vector2> down;  // touches down, by id, at their last position
  bool mouse_present = false;
};

Pointers& State() {
  static Pointers p;
  return p;
}

}  // namespace

bool InputInjector::Down(int touch_id, const Vector2& position) {
  auto& down = State().down;
  if (down.count(touch_id) != 0) return false;
  down[touch_id] = position;
  InputScript::Touch(touch_id, TouchPhase::Began, position);
  return true;
}

bool InputInjector::MoveTo(int touch_id, const Vector2& position) {
  auto& down = State().down;
  auto it = down.find(touch_id);
  if (it == down.end()) return false;
  // Taken before the stored position is overwritten: from (10, 10) to (13, 6) gives (3, -4).
  const Vector2 delta(position.x - it->second.x, position.y - it->second.y);
  it->second = position;
  InputScript::Touch(touch_id, TouchPhase::Moved, position, delta);
  return true;
}

bool InputInjector::Up(int touch_id, const Vector2& position) {
  auto& down = State().down;
  auto it = down.find(touch_id);
  if (it == down.end()) return false;
  const Vector2 delta(position.x - it->second.x, position.y - it->second.y);
  // Erased only after the delta has been read through `it`. The id may go down again from here on.
  down.erase(it);
  InputScript::Touch(touch_id, TouchPhase::Ended, position, delta);
  return true;
}

void InputInjector::MouseMoveTo(const Vector2& position) {
  State().mouse_present = true;
  InputScript::MouseMove(position);
}
void InputInjector::MouseDown(int button) {
  State().mouse_present = true;
  InputScript::MouseButton(button, true);
}
void InputInjector::MouseUp(int button) { InputScript::MouseButton(button, false); }
void InputInjector::Scroll(const Vector2& delta) { InputScript::Scroll(delta.y); }
bool InputInjector::mousePresent() { return State().mouse_present; }

// Both sides are cleared together; otherwise an id could still count as down here while Input has
// no such touch.
void InputInjector::Reset() {
  State() = Pointers{};
  Input::Reset();
}

}  // namespace orv::host
