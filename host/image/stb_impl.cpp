// The single translation unit that compiles stb_image, stb_image_write and stb_image_resize.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include "host/image/image_codec.h"

namespace orv::host::image {
namespace {

// The stb writers hand over their output through this callback, possibly in several pieces.
// `context` is the caller's std::string, and each piece goes on its end.
void Append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<size_t>(size));
}

// Guards the encoders and Resize, which hand stb a bare pointer and dimensions. The cast makes the
// product size_t, so a large picture does not overflow int. A 2 x 3 image must hold exactly 24
// bytes.
bool Valid(const Image& image) {
  return image.width > 0 && image.height > 0 &&
         image.rgba.size() == static_cast<size_t>(image.width) * image.height * 4;
}

}  // namespace

std::optional<Image> Decode(std::string_view bytes) {
  // stb takes the length as an int, so anything above INT_MAX is refused before the cast below.
  if (bytes.empty() || bytes.size() > 0x7fffffff) return std::nullopt;
  int w = 0, h = 0, channels = 0;
  // The final 4 makes stb expand every source format to RGBA; `channels` only receives the
  // source's own count.
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (pixels == nullptr) return std::nullopt;
  Image image;
  image.width = w;
  image.height = h;
  // Copied first because the buffer belongs to stb and is freed next.
  image.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return image;
}

std::string EncodePng(const Image& image, bool keep_alpha) {
  std::string out;
  if (!Valid(image)) return out;
  const uint8_t* pixels = image.rgba.data();
  std::vector<uint8_t> rgb;
  if (!keep_alpha) {
    rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    // Pixel 1 is read from bytes 4 to 6 and lands in bytes 3 to 5; byte 7, its alpha, is skipped.
    for (size_t i = 0, o = 0; o < rgb.size(); i += 4, o += 3) {
      rgb[o] = pixels[i];
      rgb[o + 1] = pixels[i + 1];
      rgb[o + 2] = pixels[i + 2];
    }
    pixels = rgb.data();
  }
  const int components = keep_alpha ? 4 : 3;
  // Rows are packed, so the stride is width times components. A failed write may leave partial
  // output, hence the clear.
  if (!stbi_write_png_to_func(&Append, &out, image.width, image.height, components, pixels,
                              image.width * components))
    out.clear();
  return out;
}

std::string EncodeJpeg(const Image& image, int quality) {
  std::string out;
  if (!Valid(image)) return out;
  if (!stbi_write_jpg_to_func(&Append, &out, image.width, image.height, 4, image.rgba.data(),
                              quality))
    out.clear();
  return out;
}

std::optional<Image> Resize(const Image& image, int width, int height) {
  if (!Valid(image) || width < 1 || height < 1) return std::nullopt;
  Image out;
  out.width = width;
  out.height = height;
  out.rgba.resize(static_cast<size_t>(width) * height * 4);
  // Channel 3 is named as alpha, so it is filtered linearly while the colour channels go through
  // sRGB conversion.
  if (!stbir_resize_uint8_srgb(image.rgba.data(), image.width, image.height, image.width * 4,
                               out.rgba.data(), width, height, width * 4, 4, 3, 0))
    return std::nullopt;
  return out;
}

}  // namespace orv::host::image
