#pragma once
// The engine layer's own version, logged at start-up.

namespace orv {

struct Version {
  static constexpr int ENGINE_VERSION = 36250;
  static constexpr int ENGINE_USE_OBB = 0;
};

}  // namespace orv
