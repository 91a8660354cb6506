#pragma once
// A vertical three-colour gradient over every quad of an image or text: each quad is split into
// an upper and a lower half along a middle line, the top corners take `colorTop`, the middle
// line `colorCenter` and the bottom corners `colorBottom`. With `MultiplyTextColor` the gradient
// multiplies the vertex colours instead of replacing them. A mesh that is not made of whole
// quads (a multiple of six stream entries) is left as it was. Main thread only.

#include <memory>
#include <vector>

#include "host/math/color.h"
#include "host/math/color32.h"
#include "host/ui/base_mesh_effect.h"
#include "host/ui/ui_vertex.h"

namespace orv::UI::Extension {

class GradientThreeColor : public host::BaseMeshEffect {
 public:
  host::Color colorTop{1, 0, 0, 1};
  host::Color colorCenter{0, 0, 1, 1};
  host::Color colorBottom{0, 1, 0, 1};
  bool MultiplyTextColor = false;

  void ModifyMesh(host::VertexHelper& vh) override;
  // The gradient itself, whether or not the effect is active.
  void ModifyVertices(host::VertexHelper& vh);
  // Channel product: (a * b) >> 8 per channel (255 * 255 gives 254).
  static host::Color32 Multiply(const host::Color32& a, const host::Color32& b);

  // The settings stored in a window template (their field names).
  void ReadTemplate(host::TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<GradientThreeColor>(*this);
  }

 private:
  host::UIVertex Tinted(host::UIVertex v, const host::Color& c) const;
  host::UIVertex Centre(const host::UIVertex& a, const host::UIVertex& b) const;

  std::vector<host::UIVertex> stream_;
  std::vector<host::UIVertex> out_;
};

}  // namespace orv::UI::Extension
