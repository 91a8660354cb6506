#include "host/input/input_injector.h"

#include "host/input/pointer_state.h"

namespace orv::host {

bool InputInjector::Down(int touch_id, const Vector2& position) {
  return PointerState::Instance().BeginTouch(touch_id, position);
}
bool InputInjector::MoveTo(int touch_id, const Vector2& position) {
  return PointerState::Instance().MoveTouch(touch_id, position);
}
bool InputInjector::Up(int touch_id, const Vector2& position) {
  return PointerState::Instance().EndTouch(touch_id, position);
}
void InputInjector::MouseMoveTo(const Vector2& position) {
  PointerState::Instance().SetMousePosition(position);
}
void InputInjector::MouseDown(int button) { PointerState::Instance().PressMouseButton(button); }
void InputInjector::MouseUp(int button) { PointerState::Instance().ReleaseMouseButton(button); }
void InputInjector::Scroll(const Vector2& delta) { PointerState::Instance().AddScroll(delta); }
void InputInjector::Reset() { PointerState::Instance().Reset(); }

}  // namespace orv::host
