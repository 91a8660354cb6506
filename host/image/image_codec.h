#pragma once
// The one owner of stb_image / stb_image_write: pictures decoded to RGBA8 and encoded as PNG or
// JPEG. Stateless; any thread.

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

}  // namespace orv::host::image
