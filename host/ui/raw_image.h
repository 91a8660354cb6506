#pragma once
// A graphic that shows a texture through a uv rectangle (default the whole texture); without a
// texture it draws white. Native size is the texture's size times the uv rectangle's size.
// Main thread only.

#include <memory>

#include "host/math/rect.h"
#include "host/ui/maskable_graphic.h"

namespace orv::host {

class RawImage : public MaskableGraphic {
 public:
  RawImage() = default;

  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  void SetTexture(std::shared_ptr<Texture2D> texture);
  const Rect& uvRect() const { return uv_rect_; }
  void SetUvRect(const Rect& uv);
  // Nothing without a texture.
  void SetNativeSize();

  std::shared_ptr<Texture2D> mainTexture() const override;
  void OnPopulateMesh(VertexHelper& vh) override;
  void ReadTemplate(TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<RawImage>(*this); }

 private:
  std::shared_ptr<Texture2D> texture_;
  Rect uv_rect_{0, 0, 1, 1};
};

}  // namespace orv::host
