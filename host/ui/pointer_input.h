#pragma once
// What the input module reads of the pointers each frame. The default source reads the host's
// per-frame input state (host/input); tests may put their own. Main thread only.

#include <memory>
#include <vector>

#include "host/input/input.h"
#include "host/math/vector2.h"

namespace orv::host {

class IPointerInput {
 public:
  virtual ~IPointerInput() = default;
  virtual std::vector<Touch> touches() const = 0;
  // Whether a mouse pointer exists (the mouse is read only while no touch is down).
  virtual bool mousePresent() const = 0;
  virtual Vector2 mousePosition() const = 0;
  virtual bool GetMouseButtonDown(int button) const = 0;
  virtual bool GetMouseButtonUp(int button) const = 0;
  virtual Vector2 mouseScrollDelta() const = 0;

  // The source reading the host's input state (Input).
  static std::shared_ptr<IPointerInput> Default();
};

}  // namespace orv::host
