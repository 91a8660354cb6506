/*
 * Rewrites a text's glyph quads with a vertical gradient and an outline, and keeps the graphic's
 * material, the canvas channels and the OutlineEx sibling in step with the settings. Setters store
 * a value and some of them mark the graphic dirty; the next rebuild calls ModifyMesh, where
 * VertexPass emits the glyphs again before OutlineEx gets the mesh. SetShaderOutLine adds the
 * OutlineEx sibling if needed and then runs UpdateOutLineInfos, which passes the stored settings
 * on. The colour and width setters reach OutlineEx only once it is cached.
 */
#include "engine/ui/text_effect.h"
#include "host/scene/template_reader.h"

#include "engine/ui/outline_ex.h"
#include "engine/ui/ugui_label.h"
#include "engine/ui/widget_support.h"
#include "host/math/mathf.h"
#include "host/render/material.h"
#include "host/render/shader.h"
#include "host/scene/scene_object.h"
#include "host/ui/canvas.h"
#include "host/ui/graphic.h"

namespace orv {

using host::Color32;
using host::UIVertex;
using host::Vector2;
using host::Vector3;

namespace {

UIVertex Moved(UIVertex v, const Vector3& d, const Color32& color) {
  v.position = v.position + d;
  v.color = color;
  return v;
}

}  // namespace

std::shared_ptr<host::Component> TextEffect::Clone() const {
  auto copy = std::make_shared<TextEffect>(*this);
  // The copy may sit under another canvas; with the flag still set, OpenShaderParams would return
  // at once and never open that canvas's channels.
  copy->m_InitedParams = false;
  return copy;
}

void TextEffect::DirtyAll() const {
  if (auto g = graphic()) g->SetAllDirty();
}

void TextEffect::SetTopColor(const host::Color& topColor) {
  m_TopColor = topColor;
  Refresh();
}

void TextEffect::SetOutLineColor(const host::Color& outLineColor) {
  m_OutLineColor = outLineColor;
  auto outline = m_OutlineEx.Cached();
  if (graphic() && outline) {
    outline->SetOutLineColor(outLineColor);
    DirtyAll();
  }
}

void TextEffect::SetOutLineWidth(float outLineWidth) {
  m_OutLineWidth = outLineWidth;
  auto outline = m_OutlineEx.Cached();
  if (graphic() && outline) {
    outline->SetOutLineWidth(outLineWidth);
    DirtyAll();
  }
}

void TextEffect::SetAlpah(float setAlphaValue) {
  m_Alpha = setAlphaValue;
  // 0.5 x 255 is 127.5, which becomes 127; the outline colour keeps its own alpha.
  const auto a = static_cast<uint8_t>(static_cast<int>(setAlphaValue * 255));
  m_TopColor.a = a;
  m_MiddleColor.a = a;
  m_BottomColor.a = a;
  DirtyAll();
}

void TextEffect::SetShaderOutLine(bool outlineUseShader) {
  // VertexPass disables OutlineEx while the outline is made of vertex copies, so a known one has
  // to be enabled again here.
  if (auto known = m_OutlineEx.Cached()) {
    known->SetEnabled(true);
  } else if (auto outline = m_OutlineEx.GetOrAdd(sceneObject())) {
    outline->graphic = graphic();
  }
  m_OpenShaderOutLine = outlineUseShader;
  UpdateOutLineInfos();
}

// Does nothing until OutlineEx is cached. SetGradientType only stores its value, so the
// three-colour flag reaches OutlineEx through this call.
void TextEffect::UpdateOutLineInfos() {
  auto outline = m_OutlineEx.Cached();
  if (!outline) return;
  outline->SwitchShaderOutLine(m_OpenShaderOutLine);
  outline->SetUseThree(m_GradientType == GradientType::ThreeColor);
  outline->SetOutLineColor(m_OutLineColor);
  outline->SetOutLineWidth(m_OutLineWidth);
  UpdateMaterial();
  if (graphic()) {
    OpenShaderParams();
    DirtyAll();
  }
}

void TextEffect::UpdateMaterial() {
  auto g = graphic();
  if (!g) return;
  const auto& default_material = host::Material::defaultUIMaterial();
  // The default material is one common object, so the font texture must not be written to it. If
  // the shader is not found, the graphic still has the default and the check below leaves before
  // SetTexture.
  if (g->material() == default_material) {
    if (auto shader = LookupUIShader(OutLineShaderName))
      g->SetMaterial(host::Material::Create(shader));
  }
  auto material = g->material();
  if (material == default_material) return;
  // The rich-text graphic's font texture comes first once rich text sits beside the effect.
  std::shared_ptr<host::Texture2D> font_texture;
  auto rich = RichText();
  auto text = label.Find(sceneObject());
  if (rich && rich->HasEffectFont()) {
    font_texture = rich->EffectFontTexture();
  } else if (text && text->font()) {
    font_texture = text->font()->texture();
  }
  material->SetTexture("_MainTex", font_texture);
}

std::shared_ptr<IEffectText> TextEffect::RichText() const {
  const host::SceneObject* go = sceneObject();
  return host::Alive(go) ? go->GetComponent<IEffectText>() : nullptr;
}

void TextEffect::OpenShaderParams() {
  if (m_InitedParams) return;
  auto g = graphic();
  auto canvas = g ? g->canvas() : nullptr;
  if (!canvas) return;
  namespace ch = host::AdditionalCanvasShaderChannels;
  int channels = canvas->additionalShaderChannels();
  for (int bit : {ch::TexCoord1, ch::TexCoord2, ch::TexCoord3, ch::Tangent, ch::Normal})
    if ((channels & bit) == 0) channels |= bit;
  canvas->SetAdditionalShaderChannels(channels);
  // Set only after a canvas was found, so an effect updated before it has one tries again at the
  // next update.
  m_InitedParams = true;
}

void TextEffect::Refresh() {
  if (auto g = graphic()) g->SetVerticesDirty();
}

UIVertex TextEffect::GeneralUIVertex(const UIVertex& vertex) {
  UIVertex v = vertex;
  v.uv2 = Vector2();
  v.uv3 = Vector2();
  return v;
}

void TextEffect::ModifyMesh(host::VertexHelper& vh) {
  label.Find(sceneObject());
  iVertices.clear();
  VertexPass(vh);
  auto outline = m_OutlineEx.Cached();
  if (m_EnableOutLine && outline) outline->ModifyMesh(vh);
}

void TextEffect::VertexPass(host::VertexHelper& vh) {
  if (!IsActive() || vh.currentVertCount() == 0) return;
  const int count = vh.currentVertCount();
  iVertices.reserve(count);
  // The glyphs are copied aside first because Clear empties the helper they are read from and
  // written back to.
  for (const UIVertex& v : vh.vertices()) iVertices.push_back(GeneralUIVertex(v));
  vh.Clear();
  // One colour: the vertex colours stay and a rich text beside takes it as its base colour.
  if (m_GradientType == GradientType::OneColor) {
    if (auto rich = RichText()) rich->SetContentColor(m_TopColor);
  }

  const bool three = m_GradientType == GradientType::ThreeColor;
  const bool vertex_outline = m_EnableOutLine && !m_OpenShaderOutLine;
  const bool shader_outline_three = m_EnableOutLine && m_OpenShaderOutLine && three;
  const float t = m_ColorOffset;
  const float w = m_OutLineWidth;
  if (vertex_outline) {
    if (auto outline = m_OutlineEx.Find(sceneObject())) outline->SetEnabled(false);
    m_OutLineDis[0] = {-w, w, 0};
    m_OutLineDis[1] = {w, w, 0};
    m_OutLineDis[2] = {-w, -w, 0};
    m_OutLineDis[3] = {w, -w, 0};
  }
  // Two glyphs (count 8) in two colours with a vertex outline: 4 x 5 = 20 vertices each, so 40
  // vertices and 40 / 4 x 6 = 60 indices.
  const int per_glyph = (three ? 8 : 4) * (vertex_outline ? 5 : 1) + (shader_outline_three ? 4 : 0);
  vh.Reserve(count / 4 * per_glyph, count / 4 * per_glyph / 4 * 6);

  // A trailing group of fewer than four vertices is dropped: 10 vertices give two glyphs.
  for (int i = 0; i + 3 < count; i += 4) {
    UIVertex v0 = iVertices[i], v1 = iVertices[i + 1], v2 = iVertices[i + 2], v3 = iVertices[i + 3];
    if (m_GradientType != GradientType::OneColor) {
      v0.color = v1.color = m_TopColor;
      v2.color = v3.color = m_BottomColor;
    }
    // The middle texture coordinates: along v for a glyph stored upright in the font texture,
    // along u for one stored turned.
    Vector2 mr_uv, ml_uv;
    if (three) {
      if (host::Mathf::Approximately(v1.uv0.x, v2.uv0.x)) {
        // With t = 0.5, a right edge whose v runs from 0.8 to 0.6 gets 0.7 in the middle.
        mr_uv = {v2.uv0.x, host::Mathf::LerpUnclamped(v1.uv0.y, v2.uv0.y, t)};
        ml_uv = {v3.uv0.x, host::Mathf::LerpUnclamped(v0.uv0.y, v3.uv0.y, t)};
      } else {
        mr_uv = {host::Mathf::LerpUnclamped(v1.uv0.x, v2.uv0.x, t), v2.uv0.y};
        ml_uv = {host::Mathf::LerpUnclamped(v0.uv0.x, v3.uv0.x, t), v3.uv0.y};
      }
    }
    if (vertex_outline) {
      const Color32 oc = m_OutLineColor;
      for (const Vector3& d : m_OutLineDis) {
        vh.AddVert(Moved(v0, d, oc));
        vh.AddVert(Moved(v1, d, oc));
        if (three) {
          // The copy's shift is part of both ends, as this y replaces the shifted one: edges at 20
          // and 0 with d.y = 1 and t = 0.5 give 11.
          const float y = host::Mathf::LerpUnclamped(v1.position.y + d.y, v2.position.y + d.y, t);
          UIVertex mr = Moved(v2, d, oc), ml = Moved(v3, d, oc);
          mr.position.y = y;
          ml.position.y = y;
          mr.uv0 = mr_uv;
          ml.uv0 = ml_uv;
          // The middle pair goes in twice, turned the second time: V0, V1, mr, ml close the upper
          // quad and ml, mr, V2, V3 form the lower one, as the triangle loop takes vertices in
          // fours.
          vh.AddVert(mr);
          vh.AddVert(ml);
          vh.AddVert(ml);
          vh.AddVert(mr);
        }
        vh.AddVert(Moved(v2, d, oc));
        vh.AddVert(Moved(v3, d, oc));
      }
    }
    if (shader_outline_three) {
      vh.AddVert(v0);
      vh.AddVert(v1);
      vh.AddVert(v2);
      vh.AddVert(v3);
    }
    vh.AddVert(v0);
    vh.AddVert(v1);
    if (three) {
      UIVertex mr = v2, ml = v3;
      mr.position.y = host::Mathf::LerpUnclamped(v1.position.y, v2.position.y - 0.1f, t);
      ml.position.y = host::Mathf::LerpUnclamped(v1.position.y, v2.position.y, t);
      mr.color = ml.color = m_MiddleColor;
      mr.uv0 = mr_uv;
      ml.uv0 = ml_uv;
      vh.AddVert(mr);
      vh.AddVert(ml);
      vh.AddVert(ml);
      vh.AddVert(mr);
    }
    vh.AddVert(v2);
    vh.AddVert(v3);
  }
  // Clear left the helper empty, so quads start at index 0; the first becomes 0-1-2 and 2-3-0, two
  // triangles sharing a diagonal.
  for (int j = 0; j + 3 < vh.currentVertCount(); j += 4) {
    vh.AddTriangle(j, j + 1, j + 2);
    vh.AddTriangle(j + 2, j + 3, j);
  }
}

// Values go straight into the fields, without the setters' redraw or a call to OutlineEx;
// UpdateOutLineInfos passes them on.
void TextEffect::ReadTemplate(host::TemplateReader& data) {
  data.Read("m_OpenShaderOutLine", m_OpenShaderOutLine);
  data.Read("m_EnableOutLine", m_EnableOutLine);
  data.Read("m_OutLineWidth", m_OutLineWidth);
  data.ReadEnum("m_GradientType", m_GradientType, 0, 2);
  data.Read("m_TopColor", m_TopColor);
  data.Read("m_MiddleColor", m_MiddleColor);
  data.Read("m_BottomColor", m_BottomColor);
  data.Read("m_OutLineColor", m_OutLineColor);
  data.Read("m_Alpha", m_Alpha);
  data.Read("m_ColorOffset", m_ColorOffset);
}

}  // namespace orv
