/*
 * Keeps texture levels as RGBA32 bytes in memory, level 0 in pixels_ and the further ones in
 * mips_, whatever format_ says. Code that writes by coordinate gets its level from Level(), which
 * allocates on demand; GetPixel goes through LevelIfPresent() and allocates nothing. Coordinates
 * count rows from the bottom while the buffers start at the top, so access by coordinate flips y.
 * Apply() first derives the further levels from level 0 and only then may hand level 0 over to
 * device_pixels_.
 */
#include "host/render/texture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "host/image/image_codec.h"
#include "host/log/host_log.h"
#include "host/render/render_texture.h"
#include "host/screen/screen_pixels.h"

namespace orv::host {

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, TextureFormat format,
                                             bool mipmap, std::string name) {
  std::shared_ptr<Texture2D> t(new Texture2D(std::move(name)));
  t->width_ = width < 0 ? 0 : width;
  t->height_ = height < 0 ? 0 : height;
  t->format_ = format;
  t->mipmap_ = mipmap;
  return t;
}

const std::shared_ptr<Texture2D>& Texture2D::whiteTexture() {
  // The shared_ptr itself is never deleted, so the texture stays usable during static destruction.
  // Callers get a reference to this one slot, which is refilled once its texture was destroyed.
  static auto* white = new std::shared_ptr<Texture2D>();
  if (!*white || (*white)->destroyed()) {
    *white = Create(4, 4, TextureFormat::RGBA32, false, "White");
    (*white)->SetPixels(4, 4, std::vector<uint8_t>(4 * 4 * 4, 255));
  }
  return *white;
}

namespace {

// For formats without alpha, the writers below store 255 in the fourth byte, so reading back needs
// no format check.
bool HasAlpha(TextureFormat f) {
  return f != TextureFormat::RGB24 && f != TextureFormat::RGB565 && f != TextureFormat::ETC_RGB4;
}

}  // namespace

// Expects width * height * 4 bytes in rgba. With another count LevelIfPresent() takes level 0 for
// absent and Level() resets it to zeros. The device copy and the further levels belong to the old
// image, so both go.
void Texture2D::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  width_ = width;
  height_ = height;
  format_ = TextureFormat::RGBA32;
  pixels_ = std::move(rgba);
  device_pixels_.clear();
  mips_.clear();
}

Vector2 Texture2D::texelSize() const {
  const float x = width_ > 0 ? 1.0f / static_cast<float>(width_) : 0.0f;
  const float y = height_ > 0 ? 1.0f / static_cast<float>(height_) : 0.0f;
  return {x, upside_down_ ? -y : y};
}

int Texture2D::mipmapCount() const {
  if (!mipmap_) return 1;
  int levels = 1;
  // The longer side decides: 8 x 2 gives sizes 8, 4, 2, 1, so 4 levels. A texture of no size has
  // 1.
  for (int size = std::max(width_, height_); size > 1; size >>= 1) ++levels;
  return levels;
}

// The shorter side reaches 1 first and stays there: level 2 of an 8 x 2 texture is 2 x 1, not 2 x
// 0.
int Texture2D::LevelWidth(int mip_level) const { return std::max(1, width_ >> mip_level); }
int Texture2D::LevelHeight(int mip_level) const { return std::max(1, height_ >> mip_level); }

std::vector<uint8_t>* Texture2D::Level(int mip_level) {
  if (mip_level < 0 || mip_level >= mipmapCount()) return nullptr;
  // Makes room for all further levels at once; mips_[0] is level 1. Growing the vector moves its
  // elements, so pointers to levels taken before may dangle.
  if (mip_level > 0 && mips_.size() < static_cast<size_t>(mipmapCount() - 1))
    mips_.resize(static_cast<size_t>(mipmapCount() - 1));
  auto& bytes = mip_level == 0 ? pixels_ : mips_[static_cast<size_t>(mip_level - 1)];
  const size_t size = static_cast<size_t>(LevelWidth(mip_level)) * LevelHeight(mip_level) * 4;
  // A buffer of the wrong size counts as unfilled and is cleared, not rescaled.
  if (bytes.size() != size) bytes.assign(size, 0);
  return &bytes;
}

const std::vector<uint8_t>* Texture2D::LevelIfPresent(int mip_level) const {
  if (mip_level < 0 || mip_level >= mipmapCount()) return nullptr;
  const auto* bytes = &pixels_;
  if (mip_level > 0) {
    if (static_cast<size_t>(mip_level) > mips_.size()) return nullptr;
    bytes = &mips_[static_cast<size_t>(mip_level - 1)];
  }
  const size_t size = static_cast<size_t>(LevelWidth(mip_level)) * LevelHeight(mip_level) * 4;
  // Level sides are at least 1, so the expected size is never 0 and an empty buffer reads as
  // absent.
  return bytes->size() == size ? bytes : nullptr;
}

bool Texture2D::SetPixels(const std::vector<Color32>& colors, int mip_level) {
  if (mip_level < 0 || mip_level >= mipmapCount()) {
    HostLog::LogError("Texture2D.SetPixels: mip level " + std::to_string(mip_level) +
                      " out of range for " + name());
    return false;
  }
  const int w = LevelWidth(mip_level), h = LevelHeight(mip_level);
  if (colors.size() != static_cast<size_t>(w) * h) {
    HostLog::LogError("Texture2D.SetPixels: " + std::to_string(colors.size()) +
                      " colours for a level of " + std::to_string(w) + " x " + std::to_string(h));
    return false;
  }
  auto& bytes = *Level(mip_level);
  const bool alpha = HasAlpha(format_);
  for (int y = 0; y < h; ++y) {
    // Flips the row: with h = 4, y = 0 writes to stored row 3, the last one.
    uint8_t* row = &bytes[static_cast<size_t>(h - 1 - y) * w * 4];
    for (int x = 0; x < w; ++x) {
      const Color32& c = colors[static_cast<size_t>(y) * w + x];
      row[4 * x] = c.r, row[4 * x + 1] = c.g, row[4 * x + 2] = c.b;
      row[4 * x + 3] = alpha ? c.a : 255;
    }
  }
  return true;
}

Color32 Texture2D::GetPixel(int x, int y, int mip_level) const {
  const auto* bytes = LevelIfPresent(mip_level);
  if (!bytes) return {};
  const int w = LevelWidth(mip_level), h = LevelHeight(mip_level);
  if (x < 0 || y < 0 || x >= w || y >= h) return {};
  const uint8_t* p = &(*bytes)[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Texture2D::ReadPixels(const Rect& source, int dest_x, int dest_y) {
  const auto& target = RenderTexture::active();
  const int src_w = target ? target->width() : ScreenPixels::width();
  const int src_h = target ? target->height() : ScreenPixels::height();
  const int sx = static_cast<int>(source.x), sy = static_cast<int>(source.y);
  const int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
  // The part of the rectangle that lies inside both the target and this texture.
  const int x0 = std::max({0, sx, sx - dest_x});
  // A negative destination moves the start forward: with sy = 10 and dest_y = -3, y0 is 13, and
  // the three rows that would land below the texture are skipped.
  const int y0 = std::max({0, sy, sy - dest_y});
  const int x1 = std::min({src_w, sx + w, sx - dest_x + width_});
  const int y1 = std::min({src_h, sy + h, sy - dest_y + height_});
  // Trimming on any side is logged, yet the part that is left is still copied.
  if (x0 != sx || y0 != sy || x1 != sx + w || y1 != sy + h)
    HostLog::LogError("Trying to read pixels out of bounds");
  // Returns before Level(0), which would otherwise allocate pixels for an empty copy.
  if (x1 <= x0 || y1 <= y0) return;
  auto& bytes = *Level(0);
  const bool alpha = HasAlpha(format_);
  for (int y = y0; y < y1; ++y) {
    uint8_t* out = &bytes[(static_cast<size_t>(height_ - 1 - (y - sy + dest_y)) * width_ +
                           (x0 - sx + dest_x)) *
                          4];
    for (int x = x0; x < x1; ++x, out += 4) {
      // A render texture holds no pixels: it reads as black.
      const Color32 c = target ? Color32(0, 0, 0, 255) : ScreenPixels::GetPixel(x, y);
      out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = alpha ? c.a : 255;
    }
  }
}

void Texture2D::RecalculateMipLevels() {
  for (int level = 1; level < mipmapCount(); ++level) {
    const auto* above = LevelIfPresent(level - 1);
    // Can only happen for level 0, since each pass fills the level the next one reads.
    if (!above) return;
    const std::vector<uint8_t> from = *above;  // Level() may move the vector holding `above`
    const int fw = LevelWidth(level - 1), fh = LevelHeight(level - 1);
    const int w = LevelWidth(level), h = LevelHeight(level);
    auto& bytes = *Level(level);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int ch = 0; ch < 4; ++ch) {
          int sum = 0;
          for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
              // The clamp repeats the last row or column once a side is down to 1: from 4 x 1,
              // both rows read row 0. An odd side loses its last column or row instead: width 5
              // halves to 2, which reads columns 0 to 3.
              const int fx = std::min(2 * x + dx, fw - 1), fy = std::min(2 * y + dy, fh - 1);
              sum += from[(static_cast<size_t>(fy) * fw + fx) * 4 + ch];
            }
          // Adding 2 rounds to nearest: a sum of 6 gives 2, a sum of 5 gives 1.
          bytes[(static_cast<size_t>(y) * w + x) * 4 + ch] = static_cast<uint8_t>((sum + 2) / 4);
        }
  }
}

bool Texture2D::LoadImage(const std::vector<uint8_t>& bytes) {
  auto image =
      image::Decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!image) return false;
  SetPixels(image->width, image->height, std::move(image->rgba));
  return true;
}

void Texture2D::Apply(bool update_mipmaps, bool make_no_longer_readable) {
  ++apply_count_;
  if (update_mipmaps && mipmap_) RecalculateMipLevels();
  if (make_no_longer_readable) {
    // Without the check, a repeated call would move the already emptied pixels_ over the device
    // copy and lose it.
    if (readable_) device_pixels_ = std::move(pixels_);
    readable_ = false;
    pixels_.clear();
    pixels_.shrink_to_fit();
    mips_.clear();
    mips_.shrink_to_fit();
  }
}

}  // namespace orv::host
