/*
 * Setters that ignore an unchanged value and otherwise mark the graphic dirty, and a quad that
 * carries the uv rectangle into the mesh.
 */
#include "host/ui/raw_image.h"

#include "host/ui/rect_transform.h"
#include "host/ui/vertex_helper.h"

namespace orv::host {

void RawImage::SetTexture(std::shared_ptr<Texture2D> texture) {
  if (texture == texture_) return;
  texture_ = std::move(texture);
  SetVerticesDirty();
  SetMaterialDirty();
}

void RawImage::SetUvRect(const Rect& uv) {
  if (uv == uv_rect_) return;
  uv_rect_ = uv;
  SetVerticesDirty();
}

void RawImage::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!texture_ || !rt) return;
  // With equal anchors the parent adds nothing, so the size delta is the whole size: 200 pixels at
  // uv width 0.5 give 100.
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta({texture_->width() * uv_rect_.width, texture_->height() * uv_rect_.height});
}

std::shared_ptr<Texture2D> RawImage::mainTexture() const {
  return texture_ ? texture_ : MaskableGraphic::mainTexture();
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  AddRectQuad(vh, GetPixelAdjustedRect(), uv_rect_);
}

}  // namespace orv::host
