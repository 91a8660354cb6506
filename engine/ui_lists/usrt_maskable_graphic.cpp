/*
 * Keeps the rich text's settings and its laid-out lines. A setter stores its value and, apart from
 * the outline colour while the outline is off, goes through Relayout, which parses before it lays
 * out because the lines are built from the parsed text. Cleared lines go to a small spare list,
 * from which TakeSpareLine serves the next layout, so repeated layouts need fewer allocations.
 */
#include "engine/ui_lists/usrt_maskable_graphic.h"

#include <utility>

#include "host/render/material.h"

namespace orv {

void USRTMaskableGraphic::ClearLinesInfos() {
  for (auto& line : m_Lines) {
    // Lines held elsewhere are emptied too, so an object sharing lines with another must call
    // ForgetLines before its first clear.
    line->ResetData();
    // An emptied line nobody else holds keeps its storage for the next layout.
    if (line.use_count() == 1 && spare_lines_.size() < kMaxSpareLines) {
      // The move leaves a null pointer in m_Lines, which is harmless only because the list is
      // cleared right after the loop.
      spare_lines_.push_back(std::move(line));
    }
  }
  m_Lines.clear();
}

std::shared_ptr<LineInfo> USRTMaskableGraphic::TakeSpareLine() {
  if (spare_lines_.empty()) return std::make_shared<LineInfo>(this);
  auto line = std::move(spare_lines_.back());
  spare_lines_.pop_back();
  // A spare line still carries the measures of its last use; they are zeroed here so that it
  // starts like a new one.
  line->x = line->y = line->z = line->width = line->emoji_height = line->height = 0;
  line->charMaxHeight = line->charMinY = line->charMaxY = 0;
  line->richText = this;
  return line;
}

std::shared_ptr<host::Texture2D> USRTMaskableGraphic::fontTexture() const {
  auto m = m_Font ? m_Font->material() : nullptr;
  return m ? m->GetTexture("_MainTex") : nullptr;
}

std::shared_ptr<host::Texture2D> USRTMaskableGraphic::mainTexture() const {
  if (auto t = fontTexture()) return t;
  // With an own material its texture is returned even when it is null; the toolkit's default is
  // not tried then.
  if (hasOwnMaterial()) return material()->GetTexture("_MainTex");
  return host::MaskableGraphic::mainTexture();
}

// No setter compares the new value with the old one, so setting five properties runs five full
// layouts.
void USRTMaskableGraphic::Relayout() {
  ParseText();
  UpdateTextLines();
  ++material_dirty_marks_;
  SetMaterialDirty();
}

void USRTMaskableGraphic::SetText(std::string value) {
  m_Text = std::move(value);
  Relayout();
}
void USRTMaskableGraphic::SetFont(std::shared_ptr<RichTextFont> value) {
  m_Font = std::move(value);
  Relayout();
}
void USRTMaskableGraphic::SetFontSize(int32_t value) {
  m_FontSize = value <= 0 ? 1 : value;
  Relayout();
}
void USRTMaskableGraphic::SetLineHeight(float value) {
  m_LineHeght = value;
  Relayout();
}
void USRTMaskableGraphic::SetLineSpacing(float value) {
  m_LineSpacing = value;
  Relayout();
}
void USRTMaskableGraphic::SetOffCharX(float value) {
  m_CharSpacing = value;
  Relayout();
}
void USRTMaskableGraphic::SetMaxChars(int32_t value) {
  m_MaxChars = value < 0 ? 0 : value;
  Relayout();
}
void USRTMaskableGraphic::SetIsCustomWidthToNewLine(bool value) {
  m_IsCustomWidthToNewLine = value;
  Relayout();
}
void USRTMaskableGraphic::SetCustomWidthToNewLine(float value) {
  m_CustomWidthToNewLine = value;
  Relayout();
}
void USRTMaskableGraphic::SetCharOffsetY(float value) {
  m_CharOffsetY = value;
  Relayout();
}
void USRTMaskableGraphic::SetIsNeedOutLine(bool value) {
  m_IsNeedOutLine = value;
  Relayout();
}
void USRTMaskableGraphic::SetOutLineColor(host::Color32 value) {
  m_OutLineColor = value;
  // The colour shows only in the outline copies, so with the outline off the lines stay valid and
  // the value waits for the next layout.
  if (m_IsNeedOutLine) Relayout();
}
void USRTMaskableGraphic::SetOutLineColorName(std::string value) {
  m_OutLineColorName = std::move(value);
  Relayout();
}
void USRTMaskableGraphic::SetOutLineWidth(float value) {
  m_outLineWidth = value;
  Relayout();
}
void USRTMaskableGraphic::SetColor(const host::Color& value) {
  m_TColor = value;
  Relayout();
}
void USRTMaskableGraphic::SetColorName(std::string value) {
  m_ColorName = std::move(value);
  Relayout();
}
void USRTMaskableGraphic::SetIsAutoAdaptiveWidthHeight(bool value) {
  m_IsAutoAdaptiveWidthHeight = value;
  Relayout();
}
void USRTMaskableGraphic::SetHorizontalOverflow(USRTHorizontalWrap value) {
  m_HorizontalOverflow = value;
  Relayout();
}
void USRTMaskableGraphic::SetVerticalOverflow(USRTVerticalWrap value) {
  m_VerticalOverflow = value;
  Relayout();
}
void USRTMaskableGraphic::SetAlignment(USRTTextAnchor value) {
  m_Alignment = value;
  Relayout();
}
void USRTMaskableGraphic::SetEnableRichText(bool value) {
  m_EnableRichText = value;
  Relayout();
}

}  // namespace orv
