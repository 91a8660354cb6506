#pragma once
// A 2D texture as data: size, format, mipmap flag and, while readable, optional RGBA32 pixels
// (level 0, and with mip maps each further level: half the size of the one before, down to 1 x 1).
// Nothing is uploaded or drawn. LoadImage decodes PNG or JPEG bytes into the texture (size and
// pixels replaced); ReadPixels copies a rectangle of the active render target (the screen's pixel
// buffer, ScreenPixels; a render texture holds none and reads as black) into the texture.
// Apply(updateMipmaps, makeNoLongerReadable) recomputes the further levels from level 0 when asked
// (a 2 x 2 box filter) and drops the pixels when asked: the device copy (devicePixels, which
// drawing samples) keeps level 0.
//
// Pixel coordinates count from the bottom-left corner, as screen points do; the byte buffers hold
// rows from the top, as image files do. Formats without alpha read back with alpha 1.
//
// Ownership: shared. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/math/color32.h"
#include "host/math/rect.h"
#include "host/math/vector2.h"
#include "host/render/texture_base.h"

namespace orv::host {

enum class TextureFormat : int {
  Alpha8 = 1,
  RGB24 = 3,
  RGBA32 = 4,
  ARGB32 = 5,
  RGB565 = 7,
  ETC_RGB4 = 34,
};

class Texture2D : public Texture {
 public:
  static std::shared_ptr<Texture2D> Create(int width, int height,
                                           TextureFormat format = TextureFormat::RGBA32,
                                           bool mipmap = false, std::string name = {});

  // A 4 x 4 readable all-white texture shared by everything that draws untextured.
  static const std::shared_ptr<Texture2D>& whiteTexture();

  int width() const { return width_; }
  int height() const { return height_; }
  // (1 / width, 1 / height), the height negative while the device stores the texture upside
  // down (as some devices do with the textures cameras draw into); 0 for a side of no size.
  Vector2 texelSize() const;
  bool storedUpsideDown() const { return upside_down_; }
  void SetStoredUpsideDown(bool upside_down) { upside_down_ = upside_down; }
  TextureFormat format() const { return format_; }
  bool mipmap() const { return mipmap_; }
  bool isReadable() const { return readable_; }
  // RGBA32, row by row from the top; empty when no pixels are held.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Level 0 as the device holds it, for drawing: the pixels, or once they were made no longer
  // readable, the copy the device kept; empty when the texture never had pixels.
  const std::vector<uint8_t>& devicePixels() const {
    return pixels_.empty() ? device_pixels_ : pixels_;
  }
  void SetPixels(int width, int height, std::vector<uint8_t> rgba);

  // 1 without mip maps, else the levels down to 1 x 1.
  int mipmapCount() const;
  // Fills one level: width x height of that level, row by row from the bottom (index x + y *
  // width). False (nothing changed, logged) for another count or a level out of range. The
  // format stays.
  bool SetPixels(const std::vector<Color32>& colors, int mip_level = 0);
  // Clear (0, 0, 0, 0) outside the level, for a level never filled or once no longer readable.
  Color32 GetPixel(int x, int y, int mip_level = 0) const;
  // Copies the rectangle (in pixels of the active target, bottom-left origin) into this texture
  // with its bottom-left corner at (dest_x, dest_y). What lies outside the target or the texture
  // is left out with an error. The further levels follow at the next Apply.
  void ReadPixels(const Rect& source, int dest_x, int dest_y);

  // Replaces size, format (RGBA32) and pixels with the decoded image; false (texture unchanged)
  // when the bytes are not an image.
  bool LoadImage(const std::vector<uint8_t>& bytes);
  void Apply(bool update_mipmaps = true, bool make_no_longer_readable = false);

  TextureDimension dimension() const override { return TextureDimension::Tex2D; }

  // How many Apply calls ran (tests).
  int applyCount() const { return apply_count_; }

 protected:
  explicit Texture2D(std::string name) : Texture(std::move(name)) {}
  void SetSize(int width, int height) {
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  TextureFormat format_ = TextureFormat::RGBA32;
  bool mipmap_ = false;
  bool readable_ = true;
  bool upside_down_ = false;
  // The bytes of a level, made (clear) on first use; null for a level out of range.
  std::vector<uint8_t>* Level(int mip_level);
  const std::vector<uint8_t>* LevelIfPresent(int mip_level) const;
  int LevelWidth(int mip_level) const;
  int LevelHeight(int mip_level) const;
  void RecalculateMipLevels();

  int apply_count_ = 0;
  std::vector<uint8_t> pixels_;
  // Level 0 kept for drawing once the pixels were made no longer readable.
  std::vector<uint8_t> device_pixels_;
  // Levels 1 and up, RGBA32, rows from the top; empty until filled or recomputed.
  std::vector<std::vector<uint8_t>> mips_;
};

}  // namespace orv::host
