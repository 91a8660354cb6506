#pragma once
// Rules the interface code shares about its objects: the clock the interface measures intervals
// and keep times with, a copy's name without the "(Clone)" the engine appends, and an object's
// rect transform. Main thread only.

#include <memory>
#include <string>

#include "host/scene/scene_object.h"
#include "host/ui/rect_transform.h"

namespace orv {

// Seconds of real time since start-up: double clicks, press repeats, window show times and
// template keep times are measured with it, so a paused or scaled game time does not stretch
// them.
float UIClockNow();

// The name with every "(Clone)" taken out (a copy of a copy carries it twice).
std::string WithoutClone(std::string name);

// The object's rect transform; null for a null or destroyed object or a plain transform.
std::shared_ptr<host::RectTransform> RectOf(const std::shared_ptr<host::SceneObject>& go);

}  // namespace orv
