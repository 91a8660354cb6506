/*
 * Builds sprites from a checked pixel rectangle of a texture, and converts that rectangle and its
 * border into texture fractions for drawing.
 */
#include <string>

#include "host/assets/asset_types.h"
#include "host/log/host_log.h"

namespace orv::host {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                       const Vector2& pivot, float pixelsPerUnit, uint32_t extrude,
                                       SpriteMeshType meshType, const Vector4& border) {
  if (!texture) {
    HostLog::LogError("Sprite.Create: no texture");
    return nullptr;
  }
  const auto w = static_cast<float>(texture->width());
  const auto h = static_cast<float>(texture->height());
  // Written as a negated "all hold" test so that a NaN in the rectangle is refused too, since
  // comparisons with NaN are false.
  if (!(rect.x >= 0 && rect.y >= 0 && rect.width > 0 && rect.height > 0 &&
        rect.x + rect.width <= w && rect.y + rect.height <= h)) {
    HostLog::LogError("Sprite.Create: the rectangle leaves the texture '" + texture->name() + "'");
    return nullptr;
  }
  // The name is copied in its own statement because the next one moves the texture away.
  std::string name = texture->name();
  auto s = Create(std::move(name), std::move(texture), rect, pivot);
  s->SetPixelsPerUnit(pixelsPerUnit);
  s->extrude_ = extrude;
  s->mesh_type_ = meshType;
  s->border_ = border;
  return s;
}

Vector4 Sprite::outerUV() const {
  // Without a usable texture size the answer is the whole 0 to 1 range, which also avoids dividing
  // by zero.
  if (!texture_ || texture_->width() <= 0 || texture_->height() <= 0) return {0, 0, 1, 1};
  const auto w = static_cast<float>(texture_->width());
  const auto h = static_cast<float>(texture_->height());
  return {rect_.xMin() / w, rect_.yMin() / h, rect_.xMax() / w, rect_.yMax() / h};
}

// Insets the outer edges by the border: x left, y bottom, z right, w top. With a texture 100 wide,
// edges at 20 and 60 and borders of 5 and 10, the horizontal values are 0.25 and 0.5.
Vector4 Sprite::innerUV() const {
  if (!texture_ || texture_->width() <= 0 || texture_->height() <= 0) return {0, 0, 1, 1};
  const auto w = static_cast<float>(texture_->width());
  const auto h = static_cast<float>(texture_->height());
  return {(rect_.xMin() + border_.x) / w, (rect_.yMin() + border_.y) / h,
          (rect_.xMax() - border_.z) / w, (rect_.yMax() - border_.w) / h};
}

}  // namespace orv::host
