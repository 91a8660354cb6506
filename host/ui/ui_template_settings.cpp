// The settings each interface component takes from an object template (its "data", read once
// through TemplateReader), and the re-pointing of the references between interface components
// when a template is copied. Field names are the properties' names:
//   RectTransform  "rect": anchorMin, anchorMax, pivot ([x, y]), sizeDelta ([w, h]),
//                  anchoredPosition ([x, y] or [x, y, z])
//   Graphic        color ([r, g, b, a]), raycastTarget, material (a material of the bundle)
//   MaskableGraphic maskable
//   Image          sprite (a sprite of the bundle), type 0..3, preserveAspect, fillCenter,
//                  fillMethod 0..4, fillAmount, fillClockwise, fillOrigin 0..3,
//                  alphaHitTestMinimumThreshold
//   RawImage       texture (a texture of the bundle), uvRect [x, y, w, h]
//   Text           text, font (a built-in font file name or a font of the bundle), fontSize,
//                  fontStyle 0..3, alignment 0..8, horizontalOverflow 0..1, verticalOverflow 0..1,
//                  lineSpacing, supportRichText, resizeTextForBestFit, resizeTextMinSize,
//                  resizeTextMaxSize
//   Canvas         renderMode 0..2, planeDistance, sortingLayerName, sortingOrder,
//                  overrideSorting, pixelPerfect, additionalShaderChannels,
//                  referencePixelsPerUnit
//   CanvasScaler   uiScaleMode 0..2, referencePixelsPerUnit, scaleFactor, referenceResolution,
//                  screenMatchMode 0..2, matchWidthOrHeight, physicalUnit 0..4,
//                  fallbackScreenDPI, defaultSpriteDPI, dynamicPixelsPerUnit
//   CanvasGroup    alpha, interactable, blocksRaycasts, ignoreParentGroups
//   LayoutElement  ignoreLayout, minWidth, minHeight, preferredWidth, preferredHeight,
//                  flexibleWidth, flexibleHeight, layoutPriority
//   Mask           showMaskGraphic
//   Selectable     interactable, transition 0..2, normalColor, highlightedColor, pressedColor,
//                  disabledColor, colorMultiplier, fadeDuration, highlightedSprite,
//                  pressedSprite, disabledSprite (sprites of the bundle), targetGraphic (path)
//   Toggle         + isOn, graphic (path), group (path to a ToggleGroup)
//   ToggleGroup    allowSwitchOff
//   Slider         + minValue, maxValue, wholeNumbers, value, direction 0..3, fillRect (path),
//                  handleRect (path)
//   InputField     + text, characterLimit, readOnly, textComponent (path to a Text)
//   ScrollRect     content (path), viewport (path), horizontal, vertical, movementType 0..2,
//                  elasticity, inertia, decelerationRate
// Paths name objects below the template root; the component there must be of the kind named.
#include <string>

#include "host/assets/asset_types.h"
#include "host/assets/font.h"
#include "host/render/material.h"
#include "host/render/texture.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"
#include "host/scene/template_reader.h"
#include "host/scene/transform.h"
#include "host/ui/canvas.h"
#include "host/ui/canvas_group.h"
#include "host/ui/canvas_scaler.h"
#include "host/ui/graphic.h"
#include "host/ui/image.h"
#include "host/ui/input_field.h"
#include "host/ui/layout_element.h"
#include "host/ui/mask.h"
#include "host/ui/maskable_graphic.h"
#include "host/ui/raw_image.h"
#include "host/ui/rect_transform.h"
#include "host/ui/scroll_rect.h"
#include "host/ui/selectable.h"
#include "host/ui/slider.h"
#include "host/ui/text.h"
#include "host/ui/toggle.h"

namespace orv::host {
namespace {

// The component T on the object at the path in field `key`; an error of that field when the
// object is missing or has none.
template <typename T>
std::shared_ptr<T> Linked(TemplateReader& data, const char* key, const char* kind) {
  std::string path;
  if (!data.Read(key, path) || path.empty()) return nullptr;
  auto t = data.FindTransform(key, path);
  if (!t) return nullptr;
  auto found = std::dynamic_pointer_cast<T>(std::shared_ptr<Component>(t));
  if (!found) {
    auto obj = t->gameObject();
    found = obj ? obj->template GetComponent<T>() : nullptr;
  }
  if (!found) data.Fail(key, "object '" + path + "' has no " + kind);
  return found;
}

// Reads a path field now (its kind checked), resolved in LinkTemplate.
void ReadPath(TemplateReader& data, const char* key) {
  std::string ignored;
  data.Read(key, ignored);
}

// The copy of a component of the copied tree (the same type on the copied object); a component
// outside it stays.
template <typename T>
std::shared_ptr<T> Mapped(const TransformCopyMap& map, const std::shared_ptr<T>& c) {
  if (!c) return nullptr;
  auto t = c->transform();
  auto copy = map.Map(t);
  if (copy == t) return c;
  if (auto same = std::dynamic_pointer_cast<T>(std::shared_ptr<Component>(copy))) return same;
  auto obj = copy ? copy->gameObject() : nullptr;
  return obj ? obj->template GetComponent<T>() : nullptr;
}

template <typename E, typename Set>
void Choice(TemplateReader& data, const char* key, E current, int last, Set set) {
  E v = current;
  if (data.ReadEnum(key, v, 0, last)) set(v);
}

template <typename T, typename Set>
void Value(TemplateReader& data, const char* key, T current, Set set) {
  T v = current;
  if (data.Read(key, v)) set(v);
}

}  // namespace

void RectTransform::ReadTemplate(TemplateReader& data) {
  Vector2 lo = anchorMin(), hi = anchorMax();
  data.Read("anchorMin", lo);
  data.Read("anchorMax", hi);
  SetAnchors(lo, hi);
  Value(data, "pivot", pivot(), [&](Vector2 v) { SetPivot(v); });
  Value(data, "sizeDelta", sizeDelta(), [&](Vector2 v) { SetSizeDelta(v); });
  Value(data, "anchoredPosition", anchoredPosition3D(),
        [&](Vector3 v) { SetAnchoredPosition3D(v); });
}

void Graphic::ReadTemplate(TemplateReader& data) {
  Value(data, "color", color(), [&](Color c) { SetColor(c); });
  Value(data, "raycastTarget", raycastTarget(), [&](bool on) { SetRaycastTarget(on); });
  if (auto m = data.ReadAsset<Material>("material", "material")) SetMaterial(std::move(m));
}

void MaskableGraphic::ReadTemplate(TemplateReader& data) {
  Graphic::ReadTemplate(data);
  Value(data, "maskable", maskable(), [&](bool on) { SetMaskable(on); });
}

void Image::ReadTemplate(TemplateReader& data) {
  MaskableGraphic::ReadTemplate(data);
  if (auto s = data.ReadAsset<Sprite>("sprite", "sprite")) SetSprite(std::move(s));
  Choice(data, "type", type(), 3, [&](Type t) { SetType(t); });
  Value(data, "preserveAspect", preserveAspect(), [&](bool on) { SetPreserveAspect(on); });
  Value(data, "fillCenter", fillCenter(), [&](bool on) { SetFillCenter(on); });
  Choice(data, "fillMethod", fillMethod(), 4, [&](FillMethod m) { SetFillMethod(m); });
  Value(data, "fillAmount", fillAmount(), [&](float v) { SetFillAmount(v); });
  Value(data, "fillClockwise", fillClockwise(), [&](bool on) { SetFillClockwise(on); });
  int origin = fillOrigin();
  if (data.ReadInt("fillOrigin", origin, 0, 3)) SetFillOrigin(origin);
  Value(data, "alphaHitTestMinimumThreshold", alphaHitTestMinimumThreshold(),
        [&](float v) { SetAlphaHitTestMinimumThreshold(v); });
}

void RawImage::ReadTemplate(TemplateReader& data) {
  MaskableGraphic::ReadTemplate(data);
  if (auto t = data.ReadAsset<Texture2D>("texture", "texture")) SetTexture(std::move(t));
  Value(data, "uvRect", uvRect(), [&](Rect r) { SetUvRect(r); });
}

void Text::ReadTemplate(TemplateReader& data) {
  MaskableGraphic::ReadTemplate(data);
  std::string name;
  if (data.Read("font", name) && !name.empty()) {
    // A built-in font by its file name, else a font asset of the bundle.
    auto f = name.ends_with(".ttf") ? Font::GetBuiltin(name) : nullptr;
    if (!f) f = std::dynamic_pointer_cast<Font>(TemplateAssets::Resolve(name, "font"));
    if (!f) data.Fail("font", "no built-in font or font of the bundle named '" + name + "'");
    if (f) SetFont(std::move(f));
  }
  Value(data, "text", text(), [&](std::string t) { SetText(std::move(t)); });
  int size = fontSize();
  if (data.ReadInt("fontSize", size, 1, 1000)) SetFontSize(size);
  Choice(data, "fontStyle", fontStyle(), 3, [&](FontStyle s) { SetFontStyle(s); });
  Choice(data, "alignment", alignment(), 8, [&](TextAnchor a) { SetAlignment(a); });
  Choice(data, "horizontalOverflow", horizontalOverflow(), 1,
         [&](HorizontalWrapMode m) { SetHorizontalOverflow(m); });
  Choice(data, "verticalOverflow", verticalOverflow(), 1,
         [&](VerticalWrapMode m) { SetVerticalOverflow(m); });
  Value(data, "lineSpacing", lineSpacing(), [&](float v) { SetLineSpacing(v); });
  Value(data, "supportRichText", supportRichText(), [&](bool on) { SetSupportRichText(on); });
  Value(data, "resizeTextForBestFit", resizeTextForBestFit(),
        [&](bool on) { SetResizeTextForBestFit(on); });
  int lo = resizeTextMinSize(), hi = resizeTextMaxSize();
  if (data.ReadInt("resizeTextMinSize", lo, 0, 1000)) SetResizeTextMinSize(lo);
  if (data.ReadInt("resizeTextMaxSize", hi, 1, 1000)) SetResizeTextMaxSize(hi);
}

void Canvas::ReadTemplate(TemplateReader& data) {
  Choice(data, "renderMode", renderMode(), 2, [&](RenderMode m) { SetRenderMode(m); });
  Value(data, "planeDistance", planeDistance(), [&](float v) { SetPlaneDistance(v); });
  Value(data, "sortingLayerName", sortingLayerName(),
        [&](std::string n) { SetSortingLayerName(n); });
  Value(data, "sortingOrder", sortingOrder(), [&](int v) { SetSortingOrder(v); });
  Value(data, "overrideSorting", overrideSorting(), [&](bool on) { SetOverrideSorting(on); });
  Value(data, "pixelPerfect", pixelPerfect(), [&](bool on) { SetPixelPerfect(on); });
  int channels = additionalShaderChannels();
  if (data.ReadInt("additionalShaderChannels", channels, 0, 31))
    SetAdditionalShaderChannels(channels);
  Value(data, "referencePixelsPerUnit", referencePixelsPerUnit(),
        [&](float v) { SetReferencePixelsPerUnit(v); });
}

void CanvasScaler::ReadTemplate(TemplateReader& data) {
  Choice(data, "uiScaleMode", uiScaleMode(), 2, [&](ScaleMode m) { SetUiScaleMode(m); });
  Value(data, "referencePixelsPerUnit", referencePixelsPerUnit(),
        [&](float v) { SetReferencePixelsPerUnit(v); });
  Value(data, "scaleFactor", scaleFactor(), [&](float v) { SetScaleFactor(v); });
  Value(data, "referenceResolution", referenceResolution(),
        [&](Vector2 v) { SetReferenceResolution(v); });
  Choice(data, "screenMatchMode", screenMatchMode(), 2,
         [&](ScreenMatchMode m) { SetScreenMatchMode(m); });
  Value(data, "matchWidthOrHeight", matchWidthOrHeight(),
        [&](float v) { SetMatchWidthOrHeight(v); });
  Choice(data, "physicalUnit", physicalUnit(), 4, [&](Unit u) { SetPhysicalUnit(u); });
  Value(data, "fallbackScreenDPI", fallbackScreenDPI(), [&](float v) { SetFallbackScreenDPI(v); });
  Value(data, "defaultSpriteDPI", defaultSpriteDPI(), [&](float v) { SetDefaultSpriteDPI(v); });
  Value(data, "dynamicPixelsPerUnit", dynamicPixelsPerUnit(),
        [&](float v) { SetDynamicPixelsPerUnit(v); });
}

void CanvasGroup::ReadTemplate(TemplateReader& data) {
  Value(data, "alpha", alpha(), [&](float v) { SetAlpha(v); });
  Value(data, "interactable", interactable(), [&](bool on) { SetInteractable(on); });
  Value(data, "blocksRaycasts", blocksRaycasts(), [&](bool on) { SetBlocksRaycasts(on); });
  Value(data, "ignoreParentGroups", ignoreParentGroups(),
        [&](bool on) { SetIgnoreParentGroups(on); });
}

void LayoutElement::ReadTemplate(TemplateReader& data) {
  Value(data, "ignoreLayout", ignoreLayout(), [&](bool on) { SetIgnoreLayout(on); });
  Value(data, "minWidth", minWidth(), [&](float v) { SetMinWidth(v); });
  Value(data, "minHeight", minHeight(), [&](float v) { SetMinHeight(v); });
  Value(data, "preferredWidth", preferredWidth(), [&](float v) { SetPreferredWidth(v); });
  Value(data, "preferredHeight", preferredHeight(), [&](float v) { SetPreferredHeight(v); });
  Value(data, "flexibleWidth", flexibleWidth(), [&](float v) { SetFlexibleWidth(v); });
  Value(data, "flexibleHeight", flexibleHeight(), [&](float v) { SetFlexibleHeight(v); });
  Value(data, "layoutPriority", layoutPriority(), [&](int v) { SetLayoutPriority(v); });
}

void Mask::ReadTemplate(TemplateReader& data) {
  Value(data, "showMaskGraphic", showMaskGraphic(), [&](bool on) { SetShowMaskGraphic(on); });
}

void Selectable::ReadTemplate(TemplateReader& data) {
  Value(data, "interactable", interactable(), [&](bool on) { SetInteractable(on); });
  Choice(data, "transition", transition(), 2, [&](Transition t) { SetTransition(t); });
  ColorBlock c = colors();
  data.Read("normalColor", c.normalColor);
  data.Read("highlightedColor", c.highlightedColor);
  data.Read("pressedColor", c.pressedColor);
  data.Read("disabledColor", c.disabledColor);
  data.Read("colorMultiplier", c.colorMultiplier);
  data.Read("fadeDuration", c.fadeDuration);
  SetColors(c);
  SpriteState s = spriteState();
  if (auto p = data.ReadAsset<Sprite>("highlightedSprite", "sprite")) s.highlightedSprite = p;
  if (auto p = data.ReadAsset<Sprite>("pressedSprite", "sprite")) s.pressedSprite = p;
  if (auto p = data.ReadAsset<Sprite>("disabledSprite", "sprite")) s.disabledSprite = p;
  SetSpriteState(s);
  ReadPath(data, "targetGraphic");
}

void Selectable::LinkTemplate(TemplateReader& data) {
  if (auto g = Linked<Graphic>(data, "targetGraphic", "graphic")) SetTargetGraphic(g);
}

void Selectable::RemapCopiedReferences(const TransformCopyMap& map) {
  target_ = Mapped(map, target_.lock());
}

void Toggle::ReadTemplate(TemplateReader& data) {
  Selectable::ReadTemplate(data);
  Value(data, "isOn", isOn(), [&](bool on) { SetIsOnWithoutNotify(on); });
  ReadPath(data, "graphic");
  ReadPath(data, "group");
}

void Toggle::LinkTemplate(TemplateReader& data) {
  Selectable::LinkTemplate(data);
  if (auto g = Linked<Graphic>(data, "graphic", "graphic")) SetGraphic(g);
  if (auto g = Linked<ToggleGroup>(data, "group", "ToggleGroup")) SetGroup(g);
}

void Toggle::RemapCopiedReferences(const TransformCopyMap& map) {
  Selectable::RemapCopiedReferences(map);
  graphic_ = Mapped(map, graphic_.lock());
  group_ = Mapped(map, group_.lock());
}

void ToggleGroup::ReadTemplate(TemplateReader& data) {
  Value(data, "allowSwitchOff", allowSwitchOff(), [&](bool on) { SetAllowSwitchOff(on); });
}

void Slider::ReadTemplate(TemplateReader& data) {
  Selectable::ReadTemplate(data);
  Value(data, "minValue", minValue(), [&](float v) { SetMinValue(v); });
  Value(data, "maxValue", maxValue(), [&](float v) { SetMaxValue(v); });
  Value(data, "wholeNumbers", wholeNumbers(), [&](bool on) { SetWholeNumbers(on); });
  Choice(data, "direction", direction(), 3, [&](Direction d) { SetDirection(d); });
  Value(data, "value", value(), [&](float v) { SetValueWithoutNotify(v); });
  ReadPath(data, "fillRect");
  ReadPath(data, "handleRect");
}

void Slider::LinkTemplate(TemplateReader& data) {
  Selectable::LinkTemplate(data);
  if (auto r = Linked<RectTransform>(data, "fillRect", "rect transform")) SetFillRect(r.get());
  if (auto r = Linked<RectTransform>(data, "handleRect", "rect transform")) SetHandleRect(r.get());
}

void Slider::RemapCopiedReferences(const TransformCopyMap& map) {
  Selectable::RemapCopiedReferences(map);
  fill_ = Mapped(map, fill_.lock());
  handle_ = Mapped(map, handle_.lock());
}

void InputField::ReadTemplate(TemplateReader& data) {
  Selectable::ReadTemplate(data);
  int limit = characterLimit();
  if (data.ReadInt("characterLimit", limit, 0, 1 << 20)) SetCharacterLimit(limit);
  Value(data, "text", text(), [&](const std::string& t) { SetText(t); });
  Value(data, "readOnly", readOnly(), [&](bool on) { SetReadOnly(on); });
  ReadPath(data, "textComponent");
}

void InputField::LinkTemplate(TemplateReader& data) {
  Selectable::LinkTemplate(data);
  if (auto t = Linked<Text>(data, "textComponent", "Text")) SetTextComponent(t);
}

void InputField::RemapCopiedReferences(const TransformCopyMap& map) {
  Selectable::RemapCopiedReferences(map);
  text_component_ = Mapped(map, text_component_.lock());
}

void ScrollRect::ReadTemplate(TemplateReader& data) {
  ReadPath(data, "content");
  ReadPath(data, "viewport");
  Value(data, "horizontal", horizontal(), [&](bool on) { SetHorizontal(on); });
  Value(data, "vertical", vertical(), [&](bool on) { SetVertical(on); });
  Choice(data, "movementType", movementType(), 2, [&](MovementType t) { SetMovementType(t); });
  Value(data, "elasticity", elasticity(), [&](float v) { SetElasticity(v); });
  Value(data, "inertia", inertia(), [&](bool on) { SetInertia(on); });
  Value(data, "decelerationRate", decelerationRate(), [&](float v) { SetDecelerationRate(v); });
}

void ScrollRect::LinkTemplate(TemplateReader& data) {
  if (auto r = Linked<RectTransform>(data, "content", "rect transform")) SetContent(r);
  if (auto r = Linked<RectTransform>(data, "viewport", "rect transform")) SetViewport(r);
}

void ScrollRect::RemapCopiedReferences(const TransformCopyMap& map) {
  content_ = Mapped(map, content_.lock());
  viewport_ = Mapped(map, viewport_.lock());
}

}  // namespace orv::host
