#pragma once
// The one entry through which host/render and host/assets decode image files (PNG, JPEG) into
// RGBA32 pixels. Any thread (no shared state).
#include <cstdint>
#include <optional>
#include <vector>

namespace orv::host {

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, rows from the top
};

// Nothing for bytes that are not a decodable image.
std::optional<DecodedImage> DecodeImage(const std::vector<uint8_t>& bytes);

}  // namespace orv::host
