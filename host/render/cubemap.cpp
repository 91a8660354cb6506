/*
 * Stores the six faces of a cube map as separate pixel arrays. Create fixes the size and leaves
 * the faces empty; SetPixels replaces a whole face, and the getters show an empty one as clear.
 * Apply can end readability, which drops the pixels and makes later SetPixels calls fail.
 */
#include "host/render/cubemap.h"

namespace orv::host {

std::shared_ptr<Cubemap> Cubemap::Create(int size, TextureFormat format, bool mipmap,
                                         std::string name) {
  std::shared_ptr<Cubemap> c(new Cubemap(std::move(name)));
  // A negative size becomes 0, so the casts to size_t below cannot turn it into a huge pixel
  // count.
  c->size_ = size < 0 ? 0 : size;
  c->format_ = format;
  c->mipmap_ = mipmap;
  return c;
}

bool Cubemap::SetPixels(const std::vector<Color32>& pixels, CubemapFace face) {
  const int f = static_cast<int>(face);
  if (f < 0 || f > 5 || !readable_) return false;
  if (pixels.size() != static_cast<size_t>(size_) * static_cast<size_t>(size_)) return false;
  faces_[static_cast<size_t>(f)] = pixels;
  return true;
}

std::vector<Color32> Cubemap::GetPixels(CubemapFace face) const {
  const int f = static_cast<int>(face);
  const size_t n = static_cast<size_t>(size_) * static_cast<size_t>(size_);
  if (f < 0 || f > 5 || faces_[static_cast<size_t>(f)].size() != n)
    return std::vector<Color32>(n, Color32(0, 0, 0, 0));
  return faces_[static_cast<size_t>(f)];
}

Color32 Cubemap::GetPixel(CubemapFace face, int x, int y) const {
  const int f = static_cast<int>(face);
  if (f < 0 || f > 5 || x < 0 || y < 0 || x >= size_ || y >= size_) return Color32(0, 0, 0, 0);
  const auto& px = faces_[static_cast<size_t>(f)];
  // In a face of size 4, x = 1 and y = 2 give index 9. A face never set has no pixels, so the
  // bounds check below catches it.
  const size_t i = static_cast<size_t>(y) * static_cast<size_t>(size_) + static_cast<size_t>(x);
  return i < px.size() ? px[i] : Color32(0, 0, 0, 0);
}

void Cubemap::Apply(bool, bool make_no_longer_readable) {
  ++apply_count_;
  if (make_no_longer_readable) {
    readable_ = false;
    for (auto& f : faces_) f.clear();
  }
}

int64_t Cubemap::GetRuntimeMemorySize() const {
  int64_t bytes = Object::GetRuntimeMemorySize();
  for (const auto& f : faces_) bytes += static_cast<int64_t>(f.capacity() * sizeof(Color32));
  return bytes;
}

}  // namespace orv::host
