#pragma once
// A cube map as data: a square face size, RGBA32, and the pixels of each of its six faces (row by
// row from the top, empty until set). Apply counts uploads (nothing is uploaded).
//
// Ownership: shared. Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/math/color32.h"
#include "host/render/texture.h"

namespace orv::host {

enum class CubemapFace : int {
  PositiveX = 0,
  NegativeX = 1,
  PositiveY = 2,
  NegativeY = 3,
  PositiveZ = 4,
  NegativeZ = 5,
};

class Cubemap : public Texture {
 public:
  static std::shared_ptr<Cubemap> Create(int size, TextureFormat format = TextureFormat::RGBA32,
                                         bool mipmap = false, std::string name = {});

  int width() const { return size_; }
  int height() const { return size_; }
  TextureFormat format() const { return format_; }
  bool mipmap() const { return mipmap_; }
  TextureDimension dimension() const override { return TextureDimension::Cube; }

  // size * size pixels; false (the face unchanged) for another count.
  bool SetPixels(const std::vector<Color32>& pixels, CubemapFace face);
  // The face's pixels; all clear (0, 0, 0, 0) for a face never set.
  std::vector<Color32> GetPixels(CubemapFace face) const;
  Color32 GetPixel(CubemapFace face, int x, int y) const;
  void Apply(bool update_mipmaps = true, bool make_no_longer_readable = false);
  int applyCount() const { return apply_count_; }
  bool isReadable() const { return readable_; }

  // Six faces of RGBA pixels.
  int64_t GetRuntimeMemorySize() const override;

 private:
  explicit Cubemap(std::string name) : Texture(std::move(name)) {}
  int size_ = 0;
  TextureFormat format_ = TextureFormat::RGBA32;
  bool mipmap_ = false;
  bool readable_ = true;
  int apply_count_ = 0;
  std::array<std::vector<Color32>, 6> faces_;
};

}  // namespace orv::host
