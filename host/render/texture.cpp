#include "host/render/texture.h"

#include <string>
#include <string_view>

#include "host/image/image_codec.h"
#include "host/log/host_log.h"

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
  static auto* white = new std::shared_ptr<Texture2D>();
  if (!*white || (*white)->destroyed()) {
    *white = Create(4, 4, TextureFormat::RGBA32, false, "White");
    (*white)->SetPixels(4, 4, std::vector<uint8_t>(4 * 4 * 4, 255));
  }
  return *white;
}

void Texture2D::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  width_ = width;
  height_ = height;
  format_ = TextureFormat::RGBA32;
  pixels_ = std::move(rgba);
}

bool Texture2D::SetPixelData(std::vector<uint8_t> rgba) {
  if (rgba.size() != static_cast<size_t>(width_) * height_ * 4) {
    HostLog::LogError("Texture2D.SetPixels: " + std::to_string(rgba.size()) +
                      " bytes for a texture of " + std::to_string(width_) + " x " +
                      std::to_string(height_));
    return false;
  }
  pixels_ = std::move(rgba);
  return true;
}

bool Texture2D::LoadImage(const std::vector<uint8_t>& bytes) {
  auto image =
      image::Decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!image) return false;
  SetPixels(image->width, image->height, std::move(image->rgba));
  return true;
}

void Texture2D::Apply(bool update_mipmaps, bool make_no_longer_readable) {
  (void)update_mipmaps;
  ++apply_count_;
  if (make_no_longer_readable) {
    readable_ = false;
    pixels_.clear();
    pixels_.shrink_to_fit();
  }
}

}  // namespace orv::host
