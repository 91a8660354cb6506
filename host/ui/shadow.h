#pragma once
// Mesh effects that draw copies of a graphic's mesh under it: Shadow one copy moved by the effect
// distance, Outline four copies moved diagonally (-x +y, +x +y, -x -y, +x -y). The copies are
// emitted before the original vertices (so they draw first) in the effect colour; with
// useGraphicAlpha the copy's alpha is the effect alpha times the vertex alpha. Quads stay quads:
// a one-glyph mesh gives 8 vertices with a shadow, 20 with an outline. Main thread only.

#include <memory>
#include <vector>

#include "host/math/color.h"
#include "host/math/vector2.h"
#include "host/ui/base_mesh_effect.h"
#include "host/ui/ui_vertex.h"

namespace orv::host {

class Shadow : public BaseMeshEffect {
 public:
  Shadow() = default;

  const Color& effectColor() const { return effect_color_; }
  void SetEffectColor(const Color& c);
  const Vector2& effectDistance() const { return effect_distance_; }
  // Each axis is kept within -600..600.
  void SetEffectDistance(const Vector2& d);
  bool useGraphicAlpha() const { return use_graphic_alpha_; }
  void SetUseGraphicAlpha(bool on);

  void ModifyMesh(VertexHelper& vh) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Shadow>(*this); }

 protected:
  // Appends to `out` a copy of vertices [0, n) of `src` moved by (x, y) in the effect colour.
  void AppendCopy(const std::vector<UIVertex>& src, float x, float y,
                  std::vector<UIVertex>& out) const;
  // Rebuilds `vh` from its vertices with one moved copy per offset before the original.
  void EmitCopies(VertexHelper& vh, const Vector2* offsets, int count) const;

 private:
  Color effect_color_{0, 0, 0, 0.5f};
  Vector2 effect_distance_{1, -1};
  bool use_graphic_alpha_ = true;
};

class Outline : public Shadow {
 public:
  Outline() = default;
  void ModifyMesh(VertexHelper& vh) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Outline>(*this); }
};

}  // namespace orv::host
