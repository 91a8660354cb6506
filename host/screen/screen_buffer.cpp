/*
 * Keeps one RGB picture the size of the screen and copies rectangles of it into textures. Every
 * entry point reaches the picture through Current, which first replaces it with a black one if the
 * screen size differs. ReadPixels works on a copy of the texture's pixels and hands the result
 * back in one call, converting between bottom-up coordinates and top-down rows on both sides.
 */
#include "host/screen/screen_buffer.h"

#include <algorithm>
#include <string>

#include "host/log/host_log.h"
#include "host/render/texture.h"
#include "host/screen/screen.h"

namespace orv::host {
namespace {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

Picture& Current() {
  // Allocated once and never freed, so it stays usable while other static objects are destroyed at
  // exit.
  static auto* picture = new Picture();
  // A picture of another size than the screen has is gone: the screen shows black.
  if (picture->width != Screen::width() || picture->height != Screen::height()) {
    picture->width = Screen::width();
    picture->height = Screen::height();
    // The cast widens the product to size_t before the multiplications.
    picture->rgb.assign(static_cast<size_t>(picture->width) * picture->height * 3, 0);
  }
  return *picture;
}

}  // namespace

bool ScreenBuffer::SetPixels(std::vector<uint8_t> rgb) {
  Picture& p = Current();
  if (rgb.size() != p.rgb.size()) {
    HostLog::LogError("ScreenBuffer.SetPixels: " + std::to_string(rgb.size()) +
                      " bytes for a screen of " + std::to_string(p.width) + " x " +
                      std::to_string(p.height));
    return false;
  }
  p.rgb = std::move(rgb);
  return true;
}

const std::vector<uint8_t>& ScreenBuffer::pixels() { return Current().rgb; }

bool ScreenBuffer::ReadPixels(Texture2D& texture, const Rect& source, int dest_x, int dest_y) {
  // The casts cut toward zero, so a width of 0.9 becomes 0 and is refused as empty below.
  const int sx = static_cast<int>(source.x);
  const int sy = static_cast<int>(source.y);
  const int w = static_cast<int>(source.width);
  const int h = static_cast<int>(source.height);
  if (w <= 0 || h <= 0) {
    HostLog::LogError("Texture2D.ReadPixels: an empty rectangle");
    return false;
  }
  const Picture& p = Current();
  const int tw = texture.width();
  const int th = texture.height();
  std::vector<uint8_t> out = texture.pixels();
  // A texture without pixels gets zeros here, alpha included; texels the copy doesn't reach keep
  // that value.
  out.resize(static_cast<size_t>(tw) * th * 4, 0);
  for (int row = 0; row < h; ++row) {
    const int screen_y = sy + row;  // from the bottom
    const int tex_y = dest_y + row;
    if (screen_y < 0 || screen_y >= p.height || tex_y < 0 || tex_y >= th) continue;
    // Row 0 in memory is the top one, so with a height of 1920, screen_y 0 reads row 1919.
    const uint8_t* from = p.rgb.data() + static_cast<size_t>(p.height - 1 - screen_y) * p.width * 3;
    uint8_t* to = out.data() + static_cast<size_t>(th - 1 - tex_y) * tw * 4;
    // Clips the columns once per row so that the inner loop needs no checks. With sx -2, dest_x 0,
    // w 10, a 1080 wide screen and an 8 wide texture, x runs from 2 to 7: screen columns 0 to 5
    // land in texture columns 2 to 7.
    const int x0 = std::max({0, -sx, -dest_x});
    const int x1 = std::min({w, p.width - sx, tw - dest_x});
    for (int x = x0; x < x1; ++x) {
      const uint8_t* px = from + static_cast<size_t>(sx + x) * 3;
      uint8_t* tx = to + static_cast<size_t>(dest_x + x) * 4;
      tx[0] = px[0];
      tx[1] = px[1];
      tx[2] = px[2];
      tx[3] = 255;
    }
  }
  texture.SetPixelData(std::move(out));
  return true;
}

void ScreenBuffer::Reset() {
  Picture& p = Current();
  std::fill(p.rgb.begin(), p.rgb.end(), 0);
}

}  // namespace orv::host
