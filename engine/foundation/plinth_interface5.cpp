#include "engine/foundation/plinth_interface5.h"

namespace orv {

int PlinthInterface5::GetBitsPerPixel(int format) {
  switch (format) {
    case 1:  // Alpha8
      return 8;
    case 2:  // ARGB4444
      return 16;
    case 3:  // RGB24
      return 24;
    case 4:  // RGBA32
    case 5:  // ARGB32
      return 32;
    case 7:  // RGB565
      return 16;
    case 10:  // BC1
      return 4;
    case 12:  // BC3
      return 8;
    case 13:  // RGBA4444
      return 16;
    case 14:  // BGRA32
      return 32;
    case 30:  // PVRTC 2 bits, RGB and RGBA
    case 31:
      return 2;
    case 32:  // PVRTC 4 bits
    case 33:
    case 34:  // ETC1 RGB
    case 35:  // ATC RGB
      return 4;
    case 36:  // ATC RGBA
      return 8;
    default:
      return 0;
  }
}

}  // namespace orv
