#pragma once
// The component on its own scene object "ScreenshotManager" that hosts the screen-capture
// routines of the platform layer. Made by Init on first use. Main thread only.

#include <memory>

#include "host/loop/routine.h"
#include "host/scene/component.h"

namespace orv {

class ScreenshotManager : public host::Component {
 public:
  // Makes the object and its component when no live one exists.
  static void Init();
  // Null before Init (and after its object is destroyed).
  static std::shared_ptr<ScreenshotManager> Instance();
  // Starts the routine on this component, resumed each frame.
  host::RoutineHandle StartContinueIterator(host::Routine routine);

 private:
  static inline std::weak_ptr<ScreenshotManager> instance;
};

}  // namespace orv
