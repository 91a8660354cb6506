#pragma once
// OutlineEx: the shader-outline step of TextEffect. Not a mesh effect of the toolkit: only
// TextEffect calls ModifyMesh, right after its own vertex pass. For every glyph it pushes the
// quad's corners outward by the outline width, stretches uv0 by the same amount (so the glyph
// keeps its size inside the larger quad) and writes what the text shader needs into spare
// channels:
//   uv1 / uv2   lower-left / upper-right corner of the unenlarged glyph's texture rectangle
//   uv3         (outline red, outline green)
//   tangent     (0, 0, outline blue, outline alpha)
//   normal      (0, 0, width)
// One outline colour and width per text travel in the vertices, so outlined texts share one
// material. A component on the text's object; main thread only.

#include <memory>
#include <vector>

#include "host/math/color.h"
#include "host/math/vector2.h"
#include "host/scene/component.h"
#include "host/ui/graphic.h"
#include "host/ui/ui_vertex.h"
#include "host/ui/vertex_helper.h"

namespace orv {

class OutlineEx : public host::Component {
 public:
  host::Color OutlineColor = host::Color::white();
  // Set by the text effect; not read here.
  std::weak_ptr<host::Graphic> graphic;
  float OutlineWidth = 0;

  void SetUseThree(bool useThree) { m_ThreeColor = useThree; }
  void SetOutLineWidth(float setOutlineWidth) { OutlineWidth = setOutlineWidth; }
  void SetOutLineColor(const host::Color& setOutlineColor) { OutlineColor = setOutlineColor; }
  void SwitchShaderOutLine(bool switchState) { m_OpenState = switchState; }
  bool openState() const { return m_OpenState; }
  bool threeColor() const { return m_ThreeColor; }

  // Nothing while the shader outline is off; otherwise rebuilds `vh` as an enlarged triangle list.
  void ModifyMesh(host::VertexHelper& vh);

  static float _Min(float a, float b, float c);
  static float _Min(float a, float b, float c, float d);
  static float _Min(float a, float b, float c, float d, float e, float f);
  static float _Max(float a, float b, float c);
  static float _Max(float a, float b, float c, float d);
  static float _Max(float a, float b, float c, float d, float e, float f);
  static host::Vector2 _Min(const host::Vector2& a, const host::Vector2& b, const host::Vector2& c);
  static host::Vector2 _Min(const host::Vector2& a, const host::Vector2& b, const host::Vector2& c,
                            const host::Vector2& d);
  static host::Vector2 _Min(const host::Vector2& a, const host::Vector2& b, const host::Vector2& c,
                            const host::Vector2& d, const host::Vector2& e, const host::Vector2& f);
  static host::Vector2 _Max(const host::Vector2& a, const host::Vector2& b, const host::Vector2& c);
  static host::Vector2 _Max(const host::Vector2& a, const host::Vector2& b, const host::Vector2& c,
                            const host::Vector2& d);
  static host::Vector2 _Max(const host::Vector2& a, const host::Vector2& b, const host::Vector2& c,
                            const host::Vector2& d, const host::Vector2& e, const host::Vector2& f);

  // The settings stored in a window template (their field names).
  void ReadTemplate(host::TemplateReader& data) override;
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<OutlineEx>(*this);
  }

 private:
  // The axes of one triangle: the more horizontal edge is X, with the uv0 steps along both.
  struct Axes {
    host::Vector2 x, y, tx, ty;
  };
  static Axes AxesOf(const host::UIVertex& a, const host::UIVertex& b, const host::UIVertex& c);
  // Enlarges one vertex away from `centre` and writes the shader channels.
  void _SetNewPosAndUV(host::UIVertex& v, const host::Vector2& centre, const Axes& axes,
                       const host::Vector2& uv_min, const host::Vector2& uv_max) const;
  void TrianglePass();
  void ThreeColorPass();

  // Scratch triangle list shared by every instance (main thread only).
  static std::vector<host::UIVertex> m_VetexList;
  bool m_ThreeColor = false;
  bool m_OpenState = false;
};

}  // namespace orv
