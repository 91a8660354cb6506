#pragma once
// The one owner of stb_image / stb_image_write / stb_image_resize: pictures decoded to RGBA8,
// resampled, and encoded as PNG or JPEG. Stateless; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::host::image {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

// PNG, JPEG, GIF, BMP, TGA...; nullopt for bytes that hold no picture.
std::optional<Image> Decode(std::string_view bytes);
// Empty on failure (an empty or inconsistent image). With `keep_alpha` false the PNG holds RGB
// only (the alpha bytes are dropped).
std::string EncodePng(const Image& image, bool keep_alpha = true);
std::string EncodeJpeg(const Image& image, int quality = 75);
// The picture resampled to width x height (sRGB-aware filtering); nullopt for an empty or
// inconsistent image or a size below 1.
std::optional<Image> Resize(const Image& image, int width, int height);

}  // namespace orv::host::image
