#pragma once
// What the screen shows, as a buffer tests fill: RGB8 of the screen's size (Screen::width() x
// height()). Nothing draws into it (there is no rasteriser); a test paints a pattern and the
// engine reads it back through Texture2D::ReadPixels. When the screen's size changes the buffer
// follows it, all black. Pixel coordinates count from the bottom-left corner, as screen points do;
// the byte buffer holds rows from the top, as image files do.
//
// Process-wide. Main thread only.
#include <cstdint>
#include <vector>

#include "host/math/color32.h"

namespace orv::host {

class ScreenPixels {
 public:
  static int width();
  static int height();
  // width * height * 3 bytes.
  static const std::vector<uint8_t>& pixels();
  // The whole buffer; another size than width * height * 3 is refused (false, logged).
  static bool SetPixels(std::vector<uint8_t> rgb);
  // Outside the screen: ignored. Alpha is dropped.
  static void SetPixel(int x, int y, const Color32& c);
  // Alpha 255; black outside the screen.
  static Color32 GetPixel(int x, int y);
  static void Fill(const Color32& c);

  // All black (Host::Reset).
  static void Reset();
};

}  // namespace orv::host
