#pragma once
// Scripted pointers for tests, over the host's one input state (Input, scripted through
// InputScript): changes made between two frames are seen by the next frame's readers (the event
// system's input module). Touches go down, move and lift by id, each move carrying its delta from
// the last position; the mouse is separate (a position and buttons). The runner injects nothing.
// Main thread only.

#include "host/math/vector2.h"

namespace orv::host {

class InputInjector {
 public:
  // False for a touch already down (Down) or not down (MoveTo, Up).
  static bool Down(int touch_id, const Vector2& position);
  static bool MoveTo(int touch_id, const Vector2& position);
  static bool Up(int touch_id, const Vector2& position);

  static void MouseMoveTo(const Vector2& position);
  static void MouseDown(int button = 0);
  static void MouseUp(int button = 0);
  // The vertical amount is the "Mouse ScrollWheel" axis.
  static void Scroll(const Vector2& delta);
  // Whether a mouse was moved or pressed since the last reset.
  static bool mousePresent();
  // Forgets every pointer (also the input state).
  static void Reset();
};

}  // namespace orv::host
