#pragma once
// What the screen shows: RGB8 of the screen's size (Screen::width() x height()). A test may paint
// a pattern; with a painter installed (the interface drawing, CanvasPainter) the frame is drawn
// into it on demand: the frame loop marks the buffer out of date once the canvases are updated,
// and the first read after that (a read-back, a screenshot) paints it. Without a read nothing is
// drawn. A write marks the buffer current. When the screen's size changes the buffer follows it,
// all black. Pixel coordinates count from the bottom-left corner, as screen points do;
// the byte buffer holds rows from the top, as image files do.
//
// Process-wide. Main thread only.
#include <cstdint>
#include <functional>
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

  // Draws the current frame into the buffer (through SetPixels); empty removes it.
  static void SetPainter(std::function<void()> painter);
  static bool hasPainter();
  // The frame changed: the next read paints it (when a painter is set).
  static void Invalidate();
  // How many times the painter ran (tests, benchmarks).
  static int paintCount();

  // All black, no painter (Host::Reset).
  static void Reset();
};

}  // namespace orv::host
