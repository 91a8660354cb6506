// What the scripts see of the label (after the host's Text): its properties, the outline and
// effect operations, and the FontEffectStyle codes.
#include "engine/ui/ugui_label.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {

// A data member bound directly is read and written as a bare field, while a getter and setter pair
// sends a script's assignment through the setter. So writing fontName only changes the stored
// string, whereas writing FontName runs SetFontName, which also asks the font hook for the font.
// TextHeight, LineHeight and LineCount are given a getter alone.
void BindUGUILabel(host::lua::Binder& b) {
  using L = UGUILabel;
  // The quoted names are what scripts depend on, and they need not match the C++ names: FontStyle
  // is served by FontStyleValue and SetFontStyleValue. A member can be renamed freely as long as
  // its string stays.
  b.Class<L>("UGUILabel")
      .Base<host::Text>()
      .Property<&L::m_Alignment>("m_Alignment")
      .Property<&L::OutlineColor>("OutlineColor")
      .Property<&L::fontName>("fontName")
      .Property<&L::HorizontalFitter, &L::SetHorizontalFitter>("HorizontalFitter")
      .Property<&L::VerticalFitter, &L::SetVerticalFitter>("VerticalFitter")
      .Property<&L::SpacingX, &L::SetSpacingX>("SpacingX")
      .Property<&L::SpacingY, &L::SetSpacingY>("SpacingY")
      .Property<&L::ColorName, &L::SetColorName>("ColorName")
      .Property<&L::TextHeight>("TextHeight")
      .Property<&L::LineHeight>("LineHeight")
      .Property<&L::LineCount>("LineCount")
      .Property<&L::FontSize, &L::SetFontSizeValue>("FontSize")
      .Property<&L::content, &L::Setcontent>("content")
      .Property<&L::AlignmentAnchor, &L::SetAlignmentAnchor>("AlignmentAnchor")
      .Property<&L::HorizontalOverflow, &L::SetHorizontalOverflowValue>("HorizontalOverflow")
      .Property<&L::VerticalOverflow, &L::SetVerticalOverflowValue>("VerticalOverflow")
      .Property<&L::LineSpacing, &L::SetLineSpacingValue>("LineSpacing")
      .Property<&L::FontStyleValue, &L::SetFontStyleValue>("FontStyle")
      .Property<&L::FontName, &L::SetFontName>("FontName")
      .Property<&L::EffectStyle, &L::SetEffectStyle>("EffectStyle")
      .Property<&L::EffectColor, &L::SetEffectColor>("EffectColor")
      .Property<&L::EffectDistance, &L::SetEffectDistance>("EffectDistance")
      .Property<&L::Height, &L::SetHeight>("Height")
      .Property<&L::Width, &L::SetWidth>("Width")
      .Method<&L::SetShaderOutLine>("SetShaderOutLine")
      .Method<&L::SetEnableOutLine>("SetEnableOutLine")
      .Method<&L::SetOutLineColor>("SetOutLineColor")
      .Method<&L::SetOutLineColorByColor>("SetOutLineColorByColor")
      .Method<&L::OutLineWidth>("OutLineWidth")
      .Method<&L::SetColor>("SetColor")
      .Method<&L::SetRaycastTarget>("SetRaycastTarget")
      .Method<&L::SetSize>("SetSize")
      .Method<&L::SetMinSize>("SetMinSize")
      .Method<&L::SetVerticesDirty>("SetVerticesDirty")
      .Method<&L::SizeFitterImmediatelyUpdate>("SizeFitterImmediatelyUpdate")
      .Method<&L::EffectColorSetColor>("EffectColorSetColor");
  // These codes are typed out again rather than taken from the C++ FontEffectStyle, and nothing
  // checks that the two agree. A new or renumbered style has to be changed in both places, so that
  // 1 still means OutLine on either side.
  b.Enum("FontEffectStyle", {{"Normal", 0}, {"OutLine", 1}, {"Shadow", 2}});
}

}  // namespace orv
