#pragma once
// The drawing companion of a graphic, one per object (added with the graphic): it keeps the final
// mesh the graphic built (vertex and index lists after every mesh effect), the material and
// texture it is drawn with, a tint multiplied into the graphic's colour (selectable transitions
// set it), a cull flag (rect masks set it), the rect clipping a rect mask gives, and the draw
// order in its canvas (absoluteDepth, -1 while it is not drawn). Nothing is drawn headless.
// Main thread only.

#include <memory>
#include <vector>

#include "host/math/color.h"
#include "host/math/rect.h"
#include "host/render/material.h"
#include "host/render/texture.h"
#include "host/scene/component.h"
#include "host/ui/ui_vertex.h"

namespace orv::host {

class VertexHelper;

class CanvasRenderer : public Component {
 public:
  CanvasRenderer() = default;

  void SetMesh(const VertexHelper& mesh);
  void Clear();
  const std::vector<UIVertex>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  int vertexCount() const { return static_cast<int>(vertices_.size()); }

  void SetMaterial(std::shared_ptr<Material> material, std::shared_ptr<Texture2D> texture);
  const std::shared_ptr<Material>& material() const { return material_; }
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }

  const Color& GetColor() const { return tint_; }
  void SetColor(const Color& tint) { tint_ = tint; }
  float GetAlpha() const { return tint_.a; }
  void SetAlpha(float a) { tint_.a = a; }

  bool cull() const { return cull_; }
  void SetCull(bool cull) { cull_ = cull; }

  void EnableRectClipping(const Rect& clip) {
    clipping_ = true;
    clip_rect_ = clip;
  }
  void DisableRectClipping() { clipping_ = false; }
  bool hasRectClipping() const { return clipping_; }
  const Rect& clipRect() const { return clip_rect_; }

  int absoluteDepth() const { return depth_; }
  void SetAbsoluteDepth(int depth) { depth_ = depth; }

  bool ConflictsWith(const Component& existing) const override;
  std::shared_ptr<Component> Clone() const override;

 private:
  std::vector<UIVertex> vertices_;
  std::vector<int> indices_;
  std::shared_ptr<Material> material_;
  std::shared_ptr<Texture2D> texture_;
  Color tint_ = Color::white();
  bool cull_ = false;
  bool clipping_ = false;
  Rect clip_rect_;
  int depth_ = -1;
};

}  // namespace orv::host
