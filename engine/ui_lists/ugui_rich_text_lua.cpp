// What the scripts see of the rich-text widget (after the host's MaskableGraphic): its
// properties, the link-click and outline operations, the per-frame step, and the plugin layer's
// graphic and transform operations called on the widget itself.
#include "engine/ui/plugin_static_function.h"
#include "engine/ui_lists/ugui_rich_text.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {

// Registers the widget with Lua by mapping script names to member pointers, so a renamed C++
// member leaves scripts working as long as its string stays. Script names and C++ names differ in
// places: CharSpacing reads offCharX, and Anchor is the alignment. GetNormalText and GetRichHeight
// are properties in spite of their names, while GetNormalString and GetRichWidth are methods.
// Property writes go through the setters where one is given, so assigning Content parses and lays
// out at once.
void BindUGUIRichText(host::lua::Binder& b) {
  using R = UGUIRichText;
  using P = PluginStaticFunction;
  using CompPtr = P::CompPtr;
  using GraphicPtr = P::GraphicPtr;
  // The two font names behave differently: fontName is the bare field and loads nothing when
  // written, while FontName asks the font hook and reads back the name of the current font.
  // Entries with a getter alone, such as LineCount, offer scripts no setter. RichTextEmojiAssets
  // is static, so a write affects all widgets. The Static entries are free of the widget class and
  // take the graphic or component as their first argument. The static_casts name one exact
  // signature, which C++ needs to choose among overloads when a function's address is a template
  // argument.
  b.Class<R>("UGUIRichText")
      .Base<host::MaskableGraphic>()
      .Property<&R::layoutCallback>("layoutCallback")
      .Property<&R::fontName>("fontName")
      .Property<&R::hostFont, &R::SetHostFont>("font")
      .Property<&R::LineCount>("LineCount")
      .Property<&R::Content, &R::SetContent>("Content")
      .Property<&R::fontSize, &R::SetFontSize>("FontSize")
      .Property<&R::charOffsetY, &R::SetCharOffsetY>("CharOffsetY")
      .Property<&R::imgRaycast>("ImgRaycast")
      .Property<&R::lineHeight, &R::SetLineHeight>("LineHeight")
      .Property<&R::lineSpacing, &R::SetLineSpacing>("LineSpacing")
      .Property<&R::offCharX, &R::SetCharSpacing>("CharSpacing")
      .Property<&R::maxChars, &R::SetMaxChars>("MaxChars")
      .Property<&R::GetNormalString>("GetNormalText")
      .Property<&R::horizontalOverflow, &R::SetHorizontalOverflow>("HorizontalWrap")
      .Property<&R::verticalOverflow, &R::SetVerticalOverflow>("verticalWrap")
      .Property<&R::color, &R::SetContentColor>("ContentColor")
      .Property<&R::alignment, &R::SetAlignment>("Anchor")
      .Property<&R::enableRichText, &R::SetEnableRichText>("EnableRichText")
      .Property<&R::raycastTarget, &R::SetRaycastTarget>("RaycastTarget")
      .Property<&R::AnalysisLableAlpha, &R::SetAnalysisLableAlpha>("AnalysisLableAlpha")
      .Property<&R::OutLineWidth, &R::SetOutLineWidthGated>("OutLineWidth")
      .Property<&R::isNeedOutLine, &R::SetIsNeedOutLine>("IsNeedOutLine")
      .Property<&R::OutLineColor, &R::SetOutLineColorGated>("OutLineColor")
      .Property<&R::JoinEmojiHCalc, &R::SetJoinEmojiHCalc>("JoinEmojiHCalc")
      .StaticProperty<&R::RichTextEmojiAssets, &R::SetRichTextEmojiAssets>("RichTextEmojiAssets")
      .Property<&R::isAutoAdaptiveWidthHeight, &R::SetIsAutoAdaptiveWidthHeight>(
          "IsAutoWidthHeight")
      .Property<&R::GetNormalTextCount>("NormalTextCount")
      .Property<&R::GetRichHeight>("GetRichHeight")
      .Property<&R::FontName, &R::SetFontName>("FontName")
      .Method<&R::GetNormalTextCount>("GetNormalTextCount")
      .Method<&R::GetNormalString>("GetNormalString")
      .Method<&R::GetRichWidth>("GetRichWidth")
      .Method<&R::UpdateVerticesDirty>("UpdateVerticesDirty")
      .Method<&R::Update>("Update")
      .Method<&R::SetOnClickLinkCallBack>("SetOnClickLinkCallBack")
      .Method<&R::RemoveOnClickLinkCallBackEvent>("RemoveOnClickLinkCallBackEvent")
      .Method<&R::SetOutLineAlpha>("SetOutLineAlpha")
      .Method<&R::EnableIconRaycastTarget>("EnableIconRaycastTarget")
      .Static<&P::GetMaskableGraphicColor32>("GetMaskableGraphicColor32")
      .Static<static_cast<host::Color (*)(const GraphicPtr&)>(&P::GetMaskableGraphicColor)>(
          "GetMaskableGraphicColor")
      .Static<&P::SetMaskableGraphicAlpha>("SetMaskableGraphicAlpha")
      .Static<&P::SetMaskableGraphicColor32>("SetMaskableGraphicColor32")
      .Static<static_cast<void (*)(const GraphicPtr&, const host::Color&)>(
          &P::SetMaskableGraphicColor)>("SetMaskableGraphicColor")
      .Static<&P::GetRecttransform>("GetRecttransform")
      .Static<&P::SetRotateByEulerAngles>("SetRotateByEulerAngles")
      .Static<&P::SetRotateByQuaterniony>("SetRotateByQuaterniony")
      .Static<&P::SetRectTransformSize>("SetRectTransformSize")
      .Static<&P::SetPivot>("SetPivot")
      .Static<static_cast<void (*)(const CompPtr&, const host::Vector3&)>(&P::SetLocalScale)>(
          "SetLocalScale")
      .Static<static_cast<void (*)(const CompPtr&, const host::Vector3&)>(&P::SetLocalPosition)>(
          "SetLocalPosition");
}

}  // namespace orv
