#pragma once
// The immediate-mode on-screen interface of debug views and alerts. Once a frame, after the late
// callbacks and the camera rendering, the frame loop runs the GUI pass: Component::OnGui of every
// started component on an active object, in wake order. Those callbacks draw by calling Window,
// Label and Button; nothing is rasterised, every call of the pass is recorded (lastPass) so that
// tests read back what was shown.
//
// Coordinates are pixels from the top-left corner of the screen, y down (unlike Screen::safeArea,
// which counts from the bottom-left). Inside a window's function, rectangles are relative to the
// window's top-left corner.
//
// A button answers true when a press was injected for its caption before the pass (InjectPress,
// standing in for a touch): the first button of the pass with that caption takes the press, once.
// A press no button of the pass takes is dropped at the end of the pass.
//
// Drawing outside the GUI pass is refused with a logged error. Process-wide state, main thread
// only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/gui/gui_style.h"
#include "host/math/rect.h"

namespace orv::host {

enum class GuiElementKind { Window, Label, Button };

// One call of a GUI pass.
struct GuiElement {
  GuiElementKind kind = GuiElementKind::Label;
  // A window's own id; for a label or a button the id of the window it sits in, -1 outside any.
  int windowId = -1;
  // As given: relative to the enclosing window when there is one.
  Rect rect;
  Rect screenRect;
  // The window's title, the label's text or the button's caption.
  std::string text;
  GuiStyle style;
  // A button that answered true.
  bool pressed = false;
};

struct GuiPass {
  // Time::frameCount() of the frame that ran the pass; 0 before the first pass.
  int frame = 0;
  std::vector<GuiElement> elements;

  // The first element of the kind with the text, or null.
  const GuiElement* Find(GuiElementKind kind, std::string_view text) const;
};

class Gui {
 public:
  using WindowFunction = std::function<void(int id)>;

  // Draws a window with a title and calls `contents` (may be empty) with its id to draw what it
  // holds. Windows do not nest: a window inside a window is refused (logged). Returns the
  // window's rectangle (windows are not dragged here, so it is `rect`).
  static Rect Window(int id, const Rect& rect, const WindowFunction& contents,
                     std::string_view title, const GuiStyle& style = {});
  static void Label(const Rect& rect, std::string_view text, const GuiStyle& style = {});
  // True when this button takes an injected press (see above).
  static bool Button(const Rect& rect, std::string_view caption, const GuiStyle& style = {});

  // True while the GUI pass runs.
  static bool inPass();
  // The calls of the last pass (of the current one while it runs).
  static const GuiPass& lastPass();

  // Tests: a press of the button captioned `caption` in the next pass (a press injected during a
  // pass waits for the next one).
  static void InjectPress(std::string caption);

  // Drops the recorded pass and the injected presses.
  static void Reset();

 private:
  friend class Host;
  static void BeginPass(int frame);
  static void EndPass();
};

}  // namespace orv::host
