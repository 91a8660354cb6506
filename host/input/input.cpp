/*
 * Collects scripted input between frames and turns it into the state that readers see during a
 * frame. InputScript writes only to the pending half of one shared state, and Input's queries read
 * only the current half. Input::BeginFrame is the link: it merges the pending half into the
 * current one and empties it. Until it runs, scripted changes stay invisible and keep
 * accumulating.
 */
#include "host/input/input.h"

#include <algorithm>
#include <map>
#include <set>

namespace orv::host {
namespace {

// Buttons and keys are kept as ordered lists, so a press and a release scripted for the same frame
// are both replayed. `mouse_moved` tells a move to (0, 0) from no move at all.
struct Pending {
  std::vector<Touch> touches;
  bool mouse_moved = false;
  Vector2 mouse;
  std::vector<std::pair<int, bool>> buttons;
  std::vector<std::pair<KeyCode, bool>> keys;
  float scroll = 0;
};

struct State {
  Pending next;
  std::vector<Touch> touches;
  bool touch_supported = true;
  Vector2 mouse;
  std::set<int> held_buttons, down_buttons, up_buttons;
  std::set<KeyCode> held_keys, down_keys, up_keys;
  float scroll = 0;
};

State& S() {
  static State s;
  return s;
}

// Replays the script in order against the held set; only real changes count. Pressing something
// already held gives no down, and releasing something not held gives no up. With nothing held, the
// script press 0, release 0 leaves 0 in both `down` and `up` and not in `held`.
template <typename T>
void Press(const std::vector<std::pair<T, bool>>& script, std::set<T>& held, std::set<T>& down,
           std::set<T>& up) {
  down.clear();
  up.clear();
  for (const auto& [what, pressed] : script) {
    if (pressed && held.insert(what).second) down.insert(what);
    if (!pressed && held.erase(what)) up.insert(what);
  }
}

}  // namespace

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
  const auto& t = S().touches;
  return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<size_t>(index)] : Touch{};
}

const std::vector<Touch>& Input::touches() { return S().touches; }
bool Input::touchSupported() { return S().touch_supported; }
void Input::SetTouchSupported(bool supported) { S().touch_supported = supported; }
Vector3 Input::mousePosition() { return {S().mouse.x, S().mouse.y, 0}; }
bool Input::GetMouseButtonDown(int b) { return S().down_buttons.contains(b); }
bool Input::GetMouseButton(int b) { return S().held_buttons.contains(b); }
bool Input::GetMouseButtonUp(int b) { return S().up_buttons.contains(b); }

float Input::GetAxis(std::string_view name) {
  return name == "Mouse ScrollWheel" ? S().scroll : 0.0f;
}

bool Input::GetKeyDown(KeyCode k) { return S().down_keys.contains(k); }
bool Input::GetKey(KeyCode k) { return S().held_keys.contains(k); }
bool Input::GetKeyUp(KeyCode k) { return S().up_keys.contains(k); }

void Input::BeginFrame() {
  State& s = S();
  // Fingers still down from the last frame hold still unless scripted again.
  std::vector<Touch> now;
  for (Touch t : s.touches) {
    // A touch that ended was visible for the frame just past, so it is dropped here.
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vector2(0, 0);
    now.push_back(t);
  }
  // A scripted touch replaces the carried one in place, so the finger keeps its index; a new
  // finger goes to the end.
  for (const Touch& t : s.next.touches) {
    auto it = std::find_if(now.begin(), now.end(),
                           [&](const Touch& o) { return o.fingerId == t.fingerId; });
    if (it != now.end()) {
      *it = t;
    } else {
      now.push_back(t);
    }
  }
  s.touches = std::move(now);
  if (s.next.mouse_moved) s.mouse = s.next.mouse;
  // Runs even when nothing was scripted, because it also clears the previous frame's down and up
  // sets.
  Press(s.next.buttons, s.held_buttons, s.down_buttons, s.up_buttons);
  Press(s.next.keys, s.held_keys, s.down_keys, s.up_keys);
  // Assigned, not added, so a frame without scripted scroll reads 0.
  s.scroll = s.next.scroll;
  s.next = Pending();
}

// Also discards input scripted but not yet applied, and sets touch support back to true.
void Input::Reset() { S() = State(); }

void InputScript::Touch(int finger_id, TouchPhase phase, const Vector2& position,
                        const Vector2& delta) {
  auto& list = S().next.touches;
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const orv::host::Touch& o) { return o.fingerId == finger_id; });
  // The qualified name is needed because inside InputScript plain `Touch` is this function.
  const orv::host::Touch t{finger_id, position, delta, phase};
  if (it != list.end()) {
    *it = t;
  } else {
    list.push_back(t);
  }
}

void InputScript::MouseMove(const Vector2& position) {
  S().next.mouse_moved = true;
  S().next.mouse = position;
}

void InputScript::MouseButton(int button, bool down) {
  S().next.buttons.emplace_back(button, down);
}
void InputScript::Scroll(float amount) { S().next.scroll += amount; }
void InputScript::Key(KeyCode key, bool down) { S().next.keys.emplace_back(key, down); }

}  // namespace orv::host
