#pragma once
// The implementation of the engine-interface surface for the host engine in use. Static, main
// thread. The adapter (PlinthInterfaceAdapter) is what the rest of the engine layer calls.

#include <string>

#include "host/math/rect.h"

namespace orv {

class PlinthInterface5 {
 public:
  // Bits per pixel of a texture format by the engine's format number; 0 for unknown numbers.
  static int GetBitsPerPixel(int format);
  static host::Rect CreateRect(float x, float y, float width, float height) {
    return {x, y, width, height};
  }
  static void SetNoBackupFlag(const std::string&) {}
};

}  // namespace orv
