/*
 * Stateless helpers that give interface code its time, bare names and rect transforms.
 */
#include "engine/ui/ui_object_util.h"

#include <string_view>

#include "host/loop/time.h"

namespace orv {

float UIClockNow() { return host::Time::realtimeSinceStartup(); }

std::string WithoutClone(std::string name) {
  static constexpr std::string_view kClone = "(Clone)";
  // The search resumes at the cut, so "A(Clone)(Clone)" becomes "A", but a tag formed by joining
  // the two sides of a cut stays.
  for (auto at = name.find(kClone); at != std::string::npos; at = name.find(kClone, at))
    name.erase(at, kClone.size());
  return name;
}

std::shared_ptr<host::RectTransform> RectOf(const std::shared_ptr<host::SceneObject>& go) {
  return host::Alive(go) ? std::dynamic_pointer_cast<host::RectTransform>(go->transform())
                         : nullptr;
}

}  // namespace orv
