/*
 * Extends the toolkit's text with named fonts, a shadow or outline, a text effect component and
 * size fitting. Setters that alter the drawn shape end in SetVerticesDirty, which first takes over
 * the effect's single colour, then marks the text for redrawing, then runs the size fitter. Shadow
 * and outline are separate components on the same object, looked up on each use, while the text
 * effect is added on first need. Fonts arrive through a callback that may run after the request
 * returns.
 */
#include "engine/ui/ugui_label.h"
#include "host/scene/template_reader.h"

#include <typeinfo>

#include "engine/ui/c_size_fitter.h"
#include "engine/ui/text_effect.h"
#include "engine/ui/ugui_res_common.h"
#include "engine/ui/widget_support.h"
#include "host/scene/scene_object.h"
#include "host/ui/color_utility.h"
#include "host/ui/shadow.h"

namespace orv {
namespace {

// The component of exactly type T (an outline is also a shadow, but not the shadow).
template <typename T>
std::shared_ptr<T> ExactComponent(const host::SceneObject* go) {
  if (!go) return nullptr;
  for (const auto& c : go->components()) {
    if (c->destroyed()) continue;
    const auto& component = *c;
    // For a polymorphic object typeid gives the runtime type, so a derived component does not
    // match and the static cast that follows is exact.
    if (typeid(component) == typeid(T)) return std::static_pointer_cast<T>(c);
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<TextEffect> UGUILabel::EffectOrAdd() { return textEffect.GetOrAdd(sceneObject()); }

std::shared_ptr<CSizeFitter> UGUILabel::Fitter() { return sizeFitter.Find(sceneObject()); }

// The flag is recorded even when the object has no fitter.
void UGUILabel::SetHorizontalFitter(bool value) {
  if (auto fitter = Fitter()) fitter->SetHorizontalScaling(value);
  horizontalFitter = value;
}

void UGUILabel::SetVerticalFitter(bool value) {
  if (auto fitter = Fitter()) fitter->SetVerticalScaling(value);
  verticalFitter = value;
}

// An unchanged value returns early and saves a redraw. The new one is stored before
// SetVerticesDirty because that call also runs the fitter at once.
void UGUILabel::SetSpacingX(float value) {
  if (value == spacingX) return;
  spacingX = value;
  SetVerticesDirty();
}

void UGUILabel::SetSpacingY(float value) {
  if (value == spacingY) return;
  spacingY = value;
  SetVerticesDirty();
}

// Font size 10 gives 11, and size 11 gives 13.
int UGUILabel::LineHeight() const { return fontSize() > 10 ? fontSize() + 2 : fontSize() + 1; }

// The division is cut down to whole lines: at font size 20 a line is 22 high, so a preferred
// height of 66 gives 3 and 65 gives 2.
int UGUILabel::LineCount() const {
  return static_cast<int>(preferredHeight() / static_cast<float>(LineHeight()));
}

void UGUILabel::Setcontent(const std::string& value) {
  if (destroyed()) return;
  SetText(value);
}

std::string UGUILabel::FontName() const { return font() ? font()->name() : std::string(); }

// Without a font hook only the name is recorded and the current font stays.
void UGUILabel::SetFontName(const std::string& name) {
  fontName = name;
  auto& hook = UGUIResCommon::Instance().GetFont;
  if (!hook) return;
  std::weak_ptr<UGUILabel> self = std::static_pointer_cast<UGUILabel>(shared_from_this());
  hook(name, [self] {
    auto label = self.lock();
    if (!host::Alive(label)) return;
    // Reads the label's present fontName, not the name requested, so when two requests overlap the
    // later name wins whichever answer comes last.
    label->SetFont(UGUIResCommon::Instance().GetFontInstacne(label->fontName));
  });
}

// The check compares the recorded style, not the components present. Past it, a component that
// already fits is kept with its colour and distance, and the other kind is destroyed.
void UGUILabel::SetEffectStyle(FontEffectStyle style) {
  if (style == effectStyle) return;
  auto shadow = ExactComponent<host::Shadow>(sceneObject());
  auto outline = ExactComponent<host::Outline>(sceneObject());
  switch (style) {
    case FontEffectStyle::Shadow:
      if (!shadow) gameObject()->AddComponent<host::Shadow>();
      if (outline) host::Object::Destroy(outline);
      break;
    case FontEffectStyle::OutLine:
      if (!outline) gameObject()->AddComponent<host::Outline>();
      if (shadow) host::Object::Destroy(shadow);
      break;
    case FontEffectStyle::Normal:
      if (shadow) host::Object::Destroy(shadow);
      if (outline) host::Object::Destroy(outline);
      break;
  }
  effectStyle = style;
}

host::Color UGUILabel::EffectColor() const {
  if (auto shadow = ExactComponent<host::Shadow>(sceneObject())) return shadow->effectColor();
  if (auto outline = ExactComponent<host::Outline>(sceneObject())) return outline->effectColor();
  return defalutColor;
}

// With neither component present the colour is not kept, and EffectColor goes on answering
// defalutColor.
void UGUILabel::SetEffectColor(const host::Color& color) {
  if (auto shadow = ExactComponent<host::Shadow>(sceneObject())) shadow->SetEffectColor(color);
  if (auto outline = ExactComponent<host::Outline>(sceneObject())) outline->SetEffectColor(color);
}

host::Vector2 UGUILabel::EffectDistance() const {
  if (auto shadow = ExactComponent<host::Shadow>(sceneObject())) return shadow->effectDistance();
  if (auto outline = ExactComponent<host::Outline>(sceneObject())) return outline->effectDistance();
  return defalutDistance;
}

void UGUILabel::SetEffectDistance(const host::Vector2& distance) {
  if (auto shadow = ExactComponent<host::Shadow>(sceneObject()))
    shadow->SetEffectDistance(distance);
  if (auto outline = ExactComponent<host::Outline>(sceneObject()))
    outline->SetEffectDistance(distance);
}

void UGUILabel::SetShaderOutLine(bool enable) {
  if (auto te = EffectOrAdd()) te->SetShaderOutLine(enable);
}

void UGUILabel::SetEnableOutLine(bool enable) {
  auto te = EffectOrAdd();
  if (!te) return;
  te->SetEnableOutline(enable);
  te->SetTopColor(color());
  te->SetBottomColor(color());
  SetVerticesDirty();
}

// Takes the colour without its leading mark: "FF8000" is parsed as "#FF8000".
void UGUILabel::SetOutLineColor(const std::string& colorString) {
  host::Color parsed;
  host::ColorUtility::TryParseHtmlString("#" + colorString, parsed);
  auto te = EffectOrAdd();
  if (!te) return;
  OutlineColor = parsed;
  te->SetOutLineColor(parsed);
}

void UGUILabel::SetOutLineColorByColor(const host::Color& color) {
  auto te = EffectOrAdd();
  if (!te) return;
  OutlineColor = color;
  te->SetOutLineColor(color);
}

void UGUILabel::OutLineWidth(float width) {
  auto te = EffectOrAdd();
  if (!te) return;
  te->SetOutLineWidth(width);
  SetVerticesDirty();
}

void UGUILabel::SetSize(float w, float h) {
  if (auto* r = OwnRect()) r->SetSizeDelta({w, h});
}

// Best fit is switched on along with the minimum, and no method here switches it off again.
void UGUILabel::SetMinSize(int size) {
  SetResizeTextForBestFit(true);
  SetResizeTextMinSize(size);
}

void UGUILabel::SizeFitterImmediatelyUpdate() {
  if (auto fitter = sizeFitter.Cached()) fitter->ImmediatelyUpdate();
}

// Only a one-colour gradient overrides the text's own colour; other gradient types leave it alone.
void UGUILabel::EffectColorSetColor() {
  auto te = effect.Find(sceneObject());
  if (te && te->GetGradientType() == GradientType::OneColor) SetColor(te->GetTopColor());
}

void UGUILabel::SetVerticesDirty() {
  EffectColorSetColor();
  host::Text::SetVerticesDirty();
  SizeFitterImmediatelyUpdate();
}

void UGUILabel::Awake() {
  // The result is dropped because the lookup itself matters: SizeFitterImmediatelyUpdate reads
  // only the cached fitter and never searches.
  sizeFitter.Find(sceneObject());
  host::Text::Awake();
  // A font already set wins over fontName; the built-in font is used only when both are missing.
  if (font()) return;
  if (!fontName.empty()) {
    SetFontName(fontName);
  } else {
    SetFont(host::Font::GetBuiltin(kBuiltinFont));
  }
}

// Values go straight into the fields, past the setters, so reading a style adds no shadow or
// outline component and reading fontName loads nothing until Awake.
void UGUILabel::ReadTemplate(host::TemplateReader& data) {
  GraphicUIExtend<host::Text>::ReadTemplate(data);
  data.Read("fontName", fontName);
  data.Read("m_TextColorName", m_TextColorName);
  data.ReadEnum("m_Alignment", m_Alignment, 0, 8);
  data.Read("OutlineColor", OutlineColor);
  data.Read("spacingX", spacingX);
  data.Read("spacingY", spacingY);
  data.Read("horizontalFitter", horizontalFitter);
  data.Read("verticalFitter", verticalFitter);
  data.ReadEnum("effectStyle", effectStyle, 0, 2);
  data.Read("defalutColor", defalutColor);
  data.Read("defalutDistance", defalutDistance);
}

}  // namespace orv
