/*
 * Recolours a mesh of quads with a vertical gradient of three colours. For each quad in the
 * triangle stream, ModifyVertices adds a midpoint on the left and right edges and writes four
 * triangles in place of two. Tinted colours the corners and Centre the midpoints, either replacing
 * the vertex colour or multiplying it.
 */
#include "engine/ui/gradient_three_color.h"
#include "host/scene/template_reader.h"

#include "host/ui/vertex_helper.h"

namespace orv::UI::Extension {

using host::Color32;
using host::UIVertex;

Color32 GradientThreeColor::Multiply(const Color32& a, const Color32& b) {
  // The shift divides by 256, so 255 times 255 is 65025 and gives 254: a product never reaches
  // 255.
  auto mul = [](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x * y) >> 8); };
  return {mul(a.r, b.r), mul(a.g, b.g), mul(a.b, b.b), mul(a.a, b.a)};
}

void GradientThreeColor::ModifyMesh(host::VertexHelper& vh) {
  if (IsActive()) ModifyVertices(vh);
}

UIVertex GradientThreeColor::Tinted(UIVertex v, const host::Color& c) const {
  v.color = MultiplyTextColor ? Multiply(v.color, Color32(c)) : Color32(c);
  return v;
}

UIVertex GradientThreeColor::Centre(const UIVertex& a, const UIVertex& b) const {
  UIVertex m;
  m.position = (a.position + b.position) * 0.5f;
  m.normal = (a.normal + b.normal) * 0.5f;
  m.tangent = (a.tangent + b.tangent) * 0.5f;
  m.uv0 = (a.uv0 + b.uv0) * 0.5f;
  m.uv1 = (a.uv1 + b.uv1) * 0.5f;
  m.uv2 = {};
  m.uv3 = {};
  m.color = MultiplyTextColor
                ? Multiply(Color32(colorCenter), Color32::Lerp(a.color, b.color, 0.5f))
                : Color32(colorCenter);
  return m;
}

void GradientThreeColor::ModifyVertices(host::VertexHelper& vh) {
  vh.GetUIVertexStream(stream_);
  // Leaves the mesh as it was, since it is cleared only after the new stream is complete.
  if (stream_.size() % 6 != 0) return;
  out_.clear();
  out_.reserve(stream_.size() * 2);
  for (size_t i = 0; i < stream_.size(); i += 6) {
    // Positions 3 and 5 are not read, as a quad's two triangles repeat two corners there. Six
    // vertices become twelve, hence the doubled reserve.
    const UIVertex& tl = stream_[i];
    const UIVertex& tr = stream_[i + 1];
    const UIVertex& br = stream_[i + 2];
    const UIVertex& bl = stream_[i + 4];
    const UIVertex tl2 = Tinted(tl, colorTop);
    const UIVertex tr2 = Tinted(tr, colorTop);
    const UIVertex br2 = Tinted(br, colorBottom);
    const UIVertex bl2 = Tinted(bl, colorBottom);
    // Takes the untinted corners, so the centre colour is not mixed with the top and bottom ones.
    const UIVertex ml = Centre(tl, bl);
    const UIVertex mr = Centre(tr, br);
    out_.insert(out_.end(), {tl2, tr2, mr, mr, ml, tl2, ml, mr, br2, br2, bl2, ml});
  }
  vh.Clear();
  vh.Reserve(static_cast<int>(out_.size()), static_cast<int>(out_.size()));
  // Every twelve vertices: the upper half (TL-TR-MR, MR-ML-TL), then the lower (ML-MR-BR,
  // BR-BL-ML), three vertices per triangle.
  vh.AddUIVertexTriangleStream(out_);
}

void GradientThreeColor::ReadTemplate(host::TemplateReader& data) {
  data.Read("colorTop", colorTop);
  data.Read("colorCenter", colorCenter);
  data.Read("colorBottom", colorBottom);
  data.Read("MultiplyTextColor", MultiplyTextColor);
}

}  // namespace orv::UI::Extension
