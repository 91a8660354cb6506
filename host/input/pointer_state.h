#pragma once
// The pointer input of the current frame: the mouse position, the mouse buttons (down, held, up
// this frame), the scroll axis and the touches (id, phase, position, delta). Changes are made
// between frames (by the input injector) and belong to the next frame: every change is stamped
// with that frame's number, so "this frame" needs no reset step. Main thread only.

#include <vector>

#include "host/math/vector2.h"

namespace orv::host {

enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vector2 position;
  Vector2 deltaPosition;
};

class PointerState {
 public:
  static PointerState& Instance();
  // Forgets every touch and button (tests call it between cases).
  void Reset();

  // Queries for the current frame.
  // Whether a mouse was seen (moved or pressed) since the last reset.
  bool mousePresent() const { return mouse_present_; }
  const Vector2& mousePosition() const { return mouse_position_; }
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButton(int button) const;
  bool GetMouseButtonUp(int button) const;
  Vector2 mouseScrollDelta() const;
  // The touches of this frame, in the order they began; an ended touch is seen for one frame.
  std::vector<Touch> touches() const;
  int touchCount() const { return static_cast<int>(touches().size()); }

  // Changes for the next frame.
  void SetMousePosition(const Vector2& p) {
    mouse_position_ = p;
    mouse_present_ = true;
  }
  void PressMouseButton(int button);
  void ReleaseMouseButton(int button);
  void AddScroll(const Vector2& delta);
  // False when a touch with that id is already down (or not down, for move and end).
  bool BeginTouch(int id, const Vector2& position);
  bool MoveTouch(int id, const Vector2& position);
  bool EndTouch(int id, const Vector2& position);

 private:
  static constexpr int kButtons = 3;
  struct Button {
    bool held = false;
    int down_frame = -1;
    int up_frame = -1;
  };
  struct TouchSlot {
    int id = 0;
    Vector2 position;
    Vector2 frame_start;  // the position at the start of the frame the last move belongs to
    int began_frame = -1;
    int moved_frame = -1;
    int ended_frame = -1;  // -1 while down
  };
  static int NextFrame();
  static int Frame();
  TouchSlot* Find(int id);
  void Prune();

  Vector2 mouse_position_;
  bool mouse_present_ = false;
  Button buttons_[kButtons];
  Vector2 scroll_;
  int scroll_frame_ = -1;
  std::vector<TouchSlot> touches_;
};

}  // namespace orv::host
