#pragma once
// What the screen shows once a frame is drawn, as pixels. Nothing is drawn here, so tests (and
// benchmarks) set the picture; until then, and after the screen changed size, it is black. The
// read-back copies a rectangle of it into a 2D texture, as the platform reads the frame back.
//
// Coordinates are the platform's: pixels from the bottom-left corner of the screen and of the
// texture. The picture is RGB, 3 bytes a pixel, rows from the top (as a picture file holds them),
// and so is a texture's pixel array (RGBA), so a read-back of the whole screen into a texture of
// its size gives the picture row for row. Main thread only.

#include <cstdint>
#include <vector>

#include "host/math/rect.h"

namespace orv::host {

class Texture2D;

class ScreenBuffer {
 public:
  // False (logged, nothing changed) unless `rgb` holds Screen::width() x height() pixels.
  static bool SetPixels(std::vector<uint8_t> rgb);
  // The picture: Screen::width() x height() RGB pixels, rows from the top.
  static const std::vector<uint8_t>& pixels();

  // Copies the screen rectangle `source` (truncated to whole pixels) into `texture` with its
  // bottom-left corner at (dest_x, dest_y); pixels outside the screen or the texture are left as
  // they were; the copy is opaque. The texture's pixels are made (black) when it holds none.
  // False (logged) when the rectangle is empty.
  static bool ReadPixels(Texture2D& texture, const Rect& source, int dest_x, int dest_y);

  // Black again (Host::Reset).
  static void Reset();
};

}  // namespace orv::host
