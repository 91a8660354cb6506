#pragma once
// A 2D texture as data: size, format, mipmap flag and, while readable, optional RGBA32 pixels.
// Nothing is uploaded or drawn. LoadImage decodes PNG or JPEG bytes into the texture (size and
// pixels replaced); Apply(updateMipmaps, makeNoLongerReadable) drops the pixels when asked, as the
// device copy would keep them.
//
// Ownership: shared. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
  TextureFormat format() const { return format_; }
  bool mipmap() const { return mipmap_; }
  bool isReadable() const { return readable_; }
  // RGBA32, row by row from the top; empty when no pixels are held.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  void SetPixels(int width, int height, std::vector<uint8_t> rgba);
  // Replaces the pixels of a texture of this size, keeping its format (a screen read-back);
  // refused (logged) for another byte count.
  bool SetPixelData(std::vector<uint8_t> rgba);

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
  int apply_count_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace orv::host
