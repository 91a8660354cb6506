/*
 * Rebuilds a mesh with shifted, recoloured copies ahead of the original. The two ModifyMesh
 * overrides only choose the offsets, and EmitCopies does the rebuilding with AppendCopy. Every
 * setter marks the graphic dirty, even for an equal value.
 */
#include "host/ui/shadow.h"

#include <algorithm>

#include "host/ui/vertex_helper.h"

namespace orv::host {
namespace {

constexpr float kMaxDistance = 600;

}  // namespace

void Shadow::SetEffectColor(const Color& c) {
  effect_color_ = c;
  DirtyGraphic();
}

void Shadow::SetEffectDistance(const Vector2& d) {
  effect_distance_ = {std::clamp(d.x, -kMaxDistance, kMaxDistance),
                      std::clamp(d.y, -kMaxDistance, kMaxDistance)};
  DirtyGraphic();
}

void Shadow::SetUseGraphicAlpha(bool on) {
  use_graphic_alpha_ = on;
  DirtyGraphic();
}

void Shadow::AppendCopy(const std::vector<UIVertex>& src, float x, float y,
                        std::vector<UIVertex>& out) const {
  const Color32 c(effect_color_);
  for (UIVertex v : src) {
    v.position.x += x;
    v.position.y += y;
    Color32 shade = c;
    // Scales by the vertex alpha in integers: an effect alpha of 128 on a vertex alpha of 128
    // gives 16384 / 255 = 64.
    if (use_graphic_alpha_) shade.a = static_cast<uint8_t>(shade.a * v.color.a / 255);
    v.color = shade;
    out.push_back(v);
  }
}

void Shadow::EmitCopies(VertexHelper& vh, const Vector2* offsets, int count) const {
  if (vh.currentVertCount() == 0) return;
  // Vertices and indices are taken by value because Clear below empties the helper they come from.
  const std::vector<UIVertex> original = vh.vertices();
  const std::vector<int> indices = vh.indices();
  const int n = static_cast<int>(original.size());
  std::vector<UIVertex> all;
  all.reserve(original.size() * (count + 1));
  for (int k = 0; k < count; ++k) AppendCopy(original, offsets[k].x, offsets[k].y, all);
  all.insert(all.end(), original.begin(), original.end());
  vh.Clear();
  vh.Reserve(static_cast<int>(all.size()), static_cast<int>(indices.size()) * (count + 1));
  for (const UIVertex& v : all) vh.AddVert(v);
  // Copy k owns the vertices from k * n, and k == count is the original. For an outlined quad (n =
  // 4) the original's indices move up by 16.
  for (int k = 0; k <= count; ++k) {
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
      vh.AddTriangle(indices[i] + k * n, indices[i + 1] + k * n, indices[i + 2] + k * n);
  }
}

void Shadow::ModifyMesh(VertexHelper& vh) {
  if (!IsActive()) return;
  EmitCopies(vh, &effect_distance_, 1);
}

void Outline::ModifyMesh(VertexHelper& vh) {
  if (!IsActive()) return;
  const Vector2 d = effectDistance();
  const Vector2 offsets[4] = {{-d.x, d.y}, {d.x, d.y}, {-d.x, -d.y}, {d.x, -d.y}};
  EmitCopies(vh, offsets, 4);
}

}  // namespace orv::host
