#pragma once
// The label: the toolkit's text with a font chosen by name (from the font registry of
// UGUIResCommon, loaded on demand through its GetFont hook), shadow and outline styles, the
// outline and gradient operations of the TextEffect beside it, and the content size fitter's
// switches. Without any font at creation it takes the built-in "Arial.ttf". A resize alone does
// not rebuild the text mesh; making the vertices dirty first syncs a one-colour effect's colour
// into the label and afterwards asks the size fitter for a layout rebuild.
//
// The label's object owns the effect and fitter components; the label keeps cached references
// to them. Main thread only.

#include <memory>
#include <string>

#include "engine/ui/c_size_fitter.h"
#include "engine/ui/i_ui_extend.h"
#include "engine/ui/text_effect.h"
#include "engine/ui/widget_support.h"
#include "host/math/color.h"
#include "host/math/vector2.h"
#include "host/ui/text.h"

namespace orv {

enum class FontEffectStyle : int { Normal = 0, OutLine = 1, Shadow = 2 };

class UGUILabel : public GraphicUIExtend<host::Text> {
 public:
  static constexpr const char* kBuiltinFont = "Arial.ttf";

  UGUILabel() = default;

  std::string m_TextColorName;
  host::TextAnchor m_Alignment = host::TextAnchor::UpperLeft;  // for Lua; not read here
  host::Color OutlineColor = host::Color::black();
  float spacingX = 0;
  float spacingY = 0;
  bool horizontalFitter = false;
  bool verticalFitter = false;
  FontEffectStyle effectStyle = FontEffectStyle::Normal;
  host::Color defalutColor = host::Color::black();
  host::Vector2 defalutDistance;
  std::string fontName;

  bool HorizontalFitter() const { return horizontalFitter; }
  void SetHorizontalFitter(bool value);
  bool VerticalFitter() const { return verticalFitter; }
  void SetVerticalFitter(bool value);
  float SpacingX() const { return spacingX; }
  void SetSpacingX(float value);
  float SpacingY() const { return spacingY; }
  void SetSpacingY(float value);
  const std::string& ColorName() const { return m_TextColorName; }
  void SetColorName(const std::string& name) { m_TextColorName = name; }
  float TextHeight() const { return preferredHeight(); }
  int LineHeight() const;
  int LineCount() const;
  int FontSize() const { return fontSize(); }
  void SetFontSizeValue(int size) { SetFontSize(size); }
  std::string content() const { return text(); }
  // Ignored once the label is destroyed.
  void Setcontent(const std::string& value);
  host::TextAnchor AlignmentAnchor() const { return alignment(); }
  void SetAlignmentAnchor(host::TextAnchor anchor) { SetAlignment(anchor); }
  host::HorizontalWrapMode HorizontalOverflow() const { return horizontalOverflow(); }
  void SetHorizontalOverflowValue(host::HorizontalWrapMode mode) { SetHorizontalOverflow(mode); }
  host::VerticalWrapMode VerticalOverflow() const { return verticalOverflow(); }
  void SetVerticalOverflowValue(host::VerticalWrapMode mode) { SetVerticalOverflow(mode); }
  float LineSpacing() const { return lineSpacing(); }
  void SetLineSpacingValue(float spacing) { SetLineSpacing(spacing); }
  host::FontStyle FontStyleValue() const { return fontStyle(); }
  void SetFontStyleValue(host::FontStyle style) { SetFontStyle(style); }
  // The current font's name; empty without a font.
  std::string FontName() const;
  // Stores the name and asks the font hook for it; the font is set when the hook calls back
  // (nothing without a hook, nothing once the label is destroyed).
  void SetFontName(const std::string& name);
  FontEffectStyle EffectStyle() const { return effectStyle; }
  void SetEffectStyle(FontEffectStyle style);
  host::Color EffectColor() const;
  void SetEffectColor(const host::Color& color);
  host::Vector2 EffectDistance() const;
  void SetEffectDistance(const host::Vector2& distance);

  void SetShaderOutLine(bool enable);
  void SetEnableOutLine(bool enable);
  // "#" + the string through the toolkit's HTML colour parser; a failed parse's colour is used.
  void SetOutLineColor(const std::string& colorString);
  void SetOutLineColorByColor(const host::Color& color);
  void OutLineWidth(float width);
  void SetSize(float w, float h);
  void SetMinSize(int size);
  void SizeFitterImmediatelyUpdate();
  // A one-colour text effect's top colour becomes the label's colour.
  void EffectColorSetColor();

  void SetVerticesDirty() override;
  void Awake() override;
  void OnRectTransformDimensionsChange() override {}
  // The settings stored in a window template (their field names).
  void ReadTemplate(host::TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UGUILabel>(*this); }

 private:
  // The cached text effect, else the object's, else a new one.
  std::shared_ptr<TextEffect> EffectOrAdd();
  std::shared_ptr<CSizeFitter> Fitter();

  SiblingCache<TextEffect> textEffect;
  SiblingCache<CSizeFitter> sizeFitter;
  SiblingCache<TextEffect> effect;
};

}  // namespace orv
