#pragma once
// A component that receives the clip events sent to its object, each marked with the frame it
// came in ("OnHit(arg)@3"); it may destroy its object on one named event.

#include <string>
#include <string_view>
#include <vector>

#include "host/scene/component.h"
#include "host/scene/object.h"
#include "host/scene/scene_object.h"

namespace orv::host {

class ClipEventLog : public Component {
 public:
  bool OnMessage(std::string_view method, const std::string& arg) override {
    if (method.rfind("On", 0) != 0) return false;
    calls.push_back(std::string(method) + "(" + arg + ")@" + std::to_string(frame));
    if (destroy_on == method) Object::DestroyImmediate(gameObject());
    return true;
  }
  std::vector<std::string> calls;
  int frame = 0;
  std::string destroy_on;
};

}  // namespace orv::host
