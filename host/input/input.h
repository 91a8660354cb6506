#pragma once
// The one per-frame input state of the host: touches, the mouse (position, buttons, the
// "Mouse ScrollWheel" axis) and keys. Nothing reads a device: tests and the runner script what the
// next frame sees through InputScript, and Host::Frame turns that script into the frame's state
// before any component runs. A phase, a button or key going down or up is seen for exactly the one
// frame it was scripted for. A touch that began stays (Stationary, no delta) until it is scripted
// Ended or Canceled; a held button or key stays held until scripted up.
//
// Process-wide. Main thread only.
#include <string_view>
#include <vector>

#include "host/math/vector2.h"
#include "host/math/vector3.h"

namespace orv::host {

enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

// The codes of the keys the game reads (values as the phone's engine numbers them).
enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Alpha0 = 48,
  Alpha9 = 57,
  A = 97,
  Z = 122,
  F1 = 282,
  F2 = 283,
  F3 = 284,
  F4 = 285,
  F5 = 286,
  F6 = 287,
  F7 = 288,
  F8 = 289,
  F9 = 290,
  F10 = 291,
  F11 = 292,
  F12 = 293,
};

class Input {
 public:
  static int touchCount();
  // The touch at `index` this frame; a default touch for an index out of range.
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();
  static bool touchSupported();
  static void SetTouchSupported(bool supported);

  // Pixels from the bottom left; z is 0.
  static Vector3 mousePosition();
  // Button 0 is the left one; down and up are this frame only, held while pressed.
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  // "Mouse ScrollWheel" (this frame's scroll); 0 for any other axis.
  static float GetAxis(std::string_view name);
  static bool GetKeyDown(KeyCode key);
  static bool GetKey(KeyCode key);
  static bool GetKeyUp(KeyCode key);

  // Host side: the scripted input becomes this frame's state (Host::Frame, first step).
  static void BeginFrame();
  static void Reset();
};

// What the next frame sees. Several calls for one frame add up (touches by finger id: the last
// scripted phase of a finger wins; scroll amounts sum).
class InputScript {
 public:
  static void Touch(int finger_id, TouchPhase phase, const Vector2& position,
                    const Vector2& delta = Vector2(0, 0));
  static void MouseMove(const Vector2& position);
  static void MouseButton(int button, bool down);
  static void Scroll(float amount);
  static void Key(KeyCode key, bool down);
};

}  // namespace orv::host
