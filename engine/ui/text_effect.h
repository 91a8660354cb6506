#pragma once
// TextEffect: the text mesh effect beside a label. Each time the text rebuilds its mesh it gives
// the glyphs a vertical gradient of one, two or three colours and draws an outline, either as four
// copies of each glyph in the outline colour moved diagonally by the width (vertex outline, drawn
// under the glyph), or through OutlineEx (shader outline: enlarged quads read by the text shader
// "KVX Shaders/UI/TextShader", which this effect installs on the graphic).
//
// Glyphs arrive as four vertices V0 top-left, V1 top-right, V2 bottom-right, V3 bottom-left. Per
// glyph the mesh step emits 4 vertices without outline, 20 with a vertex outline, 8 in three-colour
// mode, 40 in three-colour mode with a vertex outline and 12 in three-colour mode with a shader
// outline. Setters that do not redraw show at the next rebuild caused by anything else.
//
// A component on the text's object; it holds OutlineEx and the label only as references to
// siblings, and finds a rich text beside it (IEffectText) each time it needs one. Main thread only.

#include <memory>
#include <vector>

#include "engine/ui/i_effect_text.h"
#include "engine/ui/outline_ex.h"
#include "engine/ui/widget_support.h"
#include "host/math/color.h"
#include "host/math/color32.h"
#include "host/math/vector3.h"
#include "host/ui/base_mesh_effect.h"
#include "host/ui/ui_vertex.h"
#include "host/ui/vertex_helper.h"

namespace orv {

class UGUILabel;

enum class GradientType : int { OneColor = 0, TwoColor = 1, ThreeColor = 2 };

class TextEffect : public host::BaseMeshEffect {
 public:
  static constexpr const char* OutLineShaderName = "KVX Shaders/UI/TextShader";

  void SetGradientType(GradientType gradientType) { m_GradientType = gradientType; }
  GradientType GetGradientType() const { return m_GradientType; }
  void SetTopColor(const host::Color& topColor);
  host::Color GetTopColor() const { return m_TopColor; }
  void SetMiddleColor(const host::Color& middleColor) { m_MiddleColor = middleColor; }
  void SetBottomColor(const host::Color& bottomColor) { m_BottomColor = bottomColor; }
  void SetColorOffset(float colorOffset) { m_ColorOffset = colorOffset; }
  void SetEnableOutline(bool enable) { m_EnableOutLine = enable; }
  void SetOutLineColor(const host::Color& outLineColor);
  host::Color GetOutLineColor() const { return m_OutLineColor; }
  void SetOutLineWidth(float outLineWidth);
  // The alpha byte of the three gradient colours becomes the value x 255, truncated.
  void SetAlpah(float setAlphaValue);
  void SetShaderOutLine(bool outlineUseShader);
  void UpdateOutLineInfos();
  // Marks the graphic's mesh dirty.
  void Refresh();

  void ModifyMesh(host::VertexHelper& vh) override;
  // A copy with uv2 and uv3 cleared.
  static host::UIVertex GeneralUIVertex(const host::UIVertex& vertex);

  // Read-outs for the label and tests.
  bool enableOutLine() const { return m_EnableOutLine; }
  bool openShaderOutLine() const { return m_OpenShaderOutLine; }
  float outLineWidth() const { return m_OutLineWidth; }
  host::Color32 middleColor() const { return m_MiddleColor; }
  host::Color32 bottomColor() const { return m_BottomColor; }
  float alpha() const { return m_Alpha; }
  std::shared_ptr<OutlineEx> outlineEx() const { return m_OutlineEx.Cached(); }

  // A copy keeps the settings; it opens its own canvas's channels.
  // The settings stored in a window template (their field names).
  void ReadTemplate(host::TemplateReader& data) override;
  std::shared_ptr<host::Component> Clone() const override;

 private:
  void VertexPass(host::VertexHelper& vh);
  // Gives the graphic the text shader's material and the font texture.
  void UpdateMaterial();
  // Opens the canvas's extra vertex channels the text shader reads (once per effect).
  void OpenShaderParams();
  void DirtyAll() const;
  // The rich text beside the effect, or null.
  std::shared_ptr<IEffectText> RichText() const;

  bool m_InitedParams = false;
  bool m_OpenShaderOutLine = false;
  SiblingCache<OutlineEx> m_OutlineEx;
  bool m_EnableOutLine = false;
  float m_OutLineWidth = 1;
  GradientType m_GradientType = GradientType::TwoColor;
  host::Color32 m_TopColor{255, 255, 255, 255};
  host::Color32 m_MiddleColor{255, 255, 255, 255};
  host::Color32 m_BottomColor{255, 255, 255, 255};
  host::Color32 m_OutLineColor{0, 0, 0, 255};
  float m_Alpha = 1;
  float m_ColorOffset = 0.5f;
  std::vector<host::UIVertex> iVertices;
  host::Vector3 m_OutLineDis[4];
  SiblingCache<UGUILabel> label;
};

}  // namespace orv
