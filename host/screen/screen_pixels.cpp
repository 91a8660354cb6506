/*
 * Stores an RGB buffer that follows the screen's size and gives access to it whole or by pixel.
 * Each method starts from Current, which swaps in a black buffer when the size has changed, so
 * even asking for the width can discard the old contents. This buffer is separate from the picture
 * ScreenBuffer keeps.
 */
#include "host/screen/screen_pixels.h"

#include <algorithm>
#include <string>

#include "host/log/host_log.h"
#include "host/screen/screen.h"

namespace orv::host {
namespace {

struct Buffer {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// Sized to the screen on each use.
Buffer& Current() {
  static auto* buffer = new Buffer();
  if (buffer->width != Screen::width() || buffer->height != Screen::height()) {
    buffer->width = Screen::width();
    buffer->height = Screen::height();
    buffer->rgb.assign(static_cast<size_t>(buffer->width) * buffer->height * 3, 0);
  }
  return *buffer;
}

}  // namespace

int ScreenPixels::width() { return Current().width; }
int ScreenPixels::height() { return Current().height; }
const std::vector<uint8_t>& ScreenPixels::pixels() { return Current().rgb; }

bool ScreenPixels::SetPixels(std::vector<uint8_t> rgb) {
  Buffer& b = Current();
  // Keeping the size exact is what lets the pixel methods index the buffer after checking only x
  // and y.
  if (rgb.size() != b.rgb.size()) {
    HostLog::LogError("ScreenPixels.SetPixels: " + std::to_string(rgb.size()) +
                      " bytes for a screen of " + std::to_string(b.width) + " x " +
                      std::to_string(b.height));
    return false;
  }
  b.rgb = std::move(rgb);
  return true;
}

void ScreenPixels::SetPixel(int x, int y, const Color32& c) {
  Buffer& b = Current();
  if (x < 0 || y < 0 || x >= b.width || y >= b.height) return;
  // Flips y, as rows are stored from the top: on a 1080 x 1920 screen, pixel (0, 0) starts at byte
  // 1919 * 1080 * 3 = 6217560.
  uint8_t* p = &b.rgb[(static_cast<size_t>(b.height - 1 - y) * b.width + x) * 3];
  p[0] = c.r, p[1] = c.g, p[2] = c.b;
}

Color32 ScreenPixels::GetPixel(int x, int y) {
  const Buffer& b = Current();
  if (x < 0 || y < 0 || x >= b.width || y >= b.height) return {0, 0, 0, 255};
  const uint8_t* p = &b.rgb[(static_cast<size_t>(b.height - 1 - y) * b.width + x) * 3];
  return {p[0], p[1], p[2], 255};
}

void ScreenPixels::Fill(const Color32& c) {
  auto& rgb = Current().rgb;
  // The size is a multiple of 3, so i + 2 stays inside the buffer.
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = c.r, rgb[i + 1] = c.g, rgb[i + 2] = c.b;
}

void ScreenPixels::Reset() { std::fill(Current().rgb.begin(), Current().rgb.end(), 0); }

}  // namespace orv::host
