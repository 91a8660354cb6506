#pragma once
// Operations the Lua bindings add to scene objects (called as methods: go:Assert(ok)). The
// component-adding and canvas-group operations join with the components they add. Main thread.

#include <memory>

#include "host/scene/object.h"

namespace orv {

class VexilStaticFunciton {
 public:
  // Nothing when the condition holds; otherwise throws std::runtime_error
  // "<object>: Assert hit in PlinthAsyncUtil package!" (a Lua error for Lua callers).
  static void Assert(const std::shared_ptr<host::Object>& o, bool condition);
};

}  // namespace orv
