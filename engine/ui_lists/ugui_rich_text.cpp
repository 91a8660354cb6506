#include "engine/ui_lists/ugui_rich_text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui_lists/usrt_const.h"
#include "engine/ui_lists/usrt_static_util.h"
#include "host/ui/rect_transform.h"

namespace orv {

void UGUIRichText::ParseText() {
  if (m_Text.empty()) {
    m_ParsedText.clear();
    m_StrMask.clear();
    m_ParamDict.clear();
    return;
  }
  std::u32string cut = USRTStaticUtil::ToCodePoints(m_Text);
  if (cut.size() > static_cast<size_t>(m_MaxChars)) cut.resize(static_cast<size_t>(m_MaxChars));
  USRTParseResult r = USRTStaticUtil::Parse(USRTStaticUtil::ToUtf8(cut), m_EnableRichText);
  m_ParsedText = std::move(r.text);
  m_StrMask = std::move(r.mask);
  m_ParamDict = std::move(r.param);
  USRTStaticUtil::m_PreLoadAssetDic = std::move(r.preLoadAsset);
  USRTStaticUtil::PreLoadAsset(host::RectTransform::Of(transform().get()), m_RefHeightGoName, this);
}

std::string UGUIRichText::GetNormalString() const { return USRTStaticUtil::ToUtf8(normalText); }

void UGUIRichText::UpdateTextLines() {
  ClearLinesInfos();
  SetPreferredWidth(0);
  SetPreferredHeight(0);
  if (!m_Font) return;
  totalWidth = 0;
  totalHeight = 0;
  m_Font->RequestCharacters(U"\u2588_", m_FontSize, USRTFontStyle::Normal);
  m_Font->RequestCharacters(U"\u2026", m_FontSize, USRTFontStyle::Normal);
  CharInfo ci;
  ci.fontSize = m_FontSize;
  ci.fontStyle = USRTFontStyle::Normal;
  ci.topColor = m_TColor;
  ci.bottomColor = m_TColor;
  if (!m_ParsedText.empty()) ci.linedata = NewLine(std::min<size_t>(m_ParsedText.size(), 64));
  USRTGlyph glyph;
  CalcLableInfo(ci, glyph);
}

void UGUIRichText::CalcLableInfo(CharInfo& ci, USRTGlyph& glyph) {
  normalTextCount = 0;
  normalText.clear();
  const int len = static_cast<int>(m_ParsedText.size());
  for (ci.i = 0; ci.i < len; ++ci.i) {
    const int32_t code =
        static_cast<size_t>(ci.i) < m_StrMask.size() ? m_StrMask[static_cast<size_t>(ci.i)] : 0;
    ci.blockType = code / USRTConst::RICHTEXT_MULL_BASE * USRTConst::RICHTEXT_MULL_BASE;
    ci.blockLen = code - ci.blockType;
    bool taken = false;
    switch (ci.blockType) {
      case USRTConst::RICHTEXT_COLOR_BASE:
      case USRTConst::RICHTEXT_COLOR_END:
        taken = CalcColorText(ci, ci.blockType == USRTConst::RICHTEXT_COLOR_BASE);
        break;
      case USRTConst::RICHTEXT_LINK_BASE:
      case USRTConst::RICHTEXT_UNDE_LINK_BASE:
        taken = CalcLink(ci, ci.blockType == USRTConst::RICHTEXT_LINK_BASE);
        break;
      case USRTConst::RICHTEXT_UNDER_LINE_BASE:
      case USRTConst::RICHTEXT_UNDER_LINE_END:
        taken = CalcUnderLine(ci, ci.blockType == USRTConst::RICHTEXT_UNDER_LINE_BASE);
        break;
      case USRTConst::RICHTEXT_DELETE_LINE_BASE:
      case USRTConst::RICHTEXT_DELETE_LINE_END:
        taken = CalcDeleteLine(ci, ci.blockType == USRTConst::RICHTEXT_DELETE_LINE_BASE);
        break;
      case USRTConst::RICHTEXT_BOLD_BASE:
      case USRTConst::RICHTEXT_BOLD_END:
        CalcBold(ci, ci.blockType == USRTConst::RICHTEXT_BOLD_BASE);
        taken = true;
        break;
      case USRTConst::RICHTEXT_ITALIC_BASE:
      case USRTConst::RICHTEXT_ITALIC_END:
        CalcItalic(ci, ci.blockType == USRTConst::RICHTEXT_ITALIC_BASE);
        taken = true;
        break;
      case USRTConst::RICHTEXT_SIZE_BASE:
        taken = CalcSize(ci, true);
        break;
      case USRTConst::RICHTEXT_SIZE_END:
        taken = CalcSize(ci, false);
        break;
      case USRTConst::RICHTEXT_NEWLINE_BASE:
        if (CalcNewLineSymbol(ci, len)) return FinishLayout(ci);
        taken = true;
        break;
      default:
        break;
    }
    if (taken) {
      ci.i += ci.blockLen - 1;
      continue;
    }
    // The glyph step.
    const char32_t c = m_ParsedText[static_cast<size_t>(ci.i)];
    const char32_t one[1] = {c};
    m_Font->RequestCharacters(std::u32string_view(one, 1), ci.fontSize, ci.fontStyle);
    glyph = USRTGlyph{};
    m_Font->GetCharacterInfo(c, glyph, ci.fontSize, ci.fontStyle);
    Calc(ci, glyph);
    ci.advanceX = ci.charW + m_CharSpacing;
    ci.offcharX = m_CharSpacing;
    totalWidth += ci.advanceX;
    if (m_Ellipsis) ApplyEllipsis(ci, glyph);
    if (CalcNewLine(ci, len, m_ParsedText)) break;
    if (ci.emojiData) {
      ci.linedata->AddEmojiData(ci.emojiData, ci.charX);
      ci.emojiData.reset();
      ci.i += ci.blockLen - 1;
    } else if (!ci.isSpaceOrTabChar) {
      ci.linedata->AddCharData(c, glyph, ci.charX + static_cast<float>(glyph.minX),
                               ci.charX + static_cast<float>(glyph.maxX), ci.topColor,
                               ci.bottomColor);
    }
    ci.charX += ci.charW + ci.offcharX;
  }
  FinishLayout(ci);
}

void UGUIRichText::FinishLayout(CharInfo& ci) {
  SetPreferredHeight(std::max(totalHeight - m_LineSpacing, 0.0f));
  CalcAlignment();
  if (!layoutCallback) return;
  if (ci.linedata) {
    layoutCallback(*this, ci.linedata->width, ci.linedata->height,
                   static_cast<int>(ci.linedata->linkInfos.size()));
  } else {
    layoutCallback(*this, 0, 0, 0);
  }
}

void UGUIRichText::Calc(CharInfo& ci, USRTGlyph& glyph) {
  ci.isSpaceOrTabChar = false;
  if (ci.blockType == USRTConst::RICHTEXT_EMOTE_BASE) {
    CalcEmoji(ci, glyph);
  } else if (ci.blockType == USRTConst::RICHTEXT_ICON_BASE) {
    CalcIcon(ci, glyph);
  } else {
    CalcNormalChar(ci, glyph);
    ++normalTextCount;
    const char32_t c = m_ParsedText[static_cast<size_t>(ci.i)];
    if (!ci.isSpaceOrTabChar) normalText.push_back(c);
  }
}

void UGUIRichText::ApplyEllipsis(CharInfo& ci, USRTGlyph& glyph) {
  const float w = WrapWidth();
  const bool near = totalWidth - m_CharSpacing >= w - ci.advanceX && totalWidth != 0;
  const bool replace =
      m_EllipsisModel == EllipsisModel::SingleRow ? near : normalTextCount >= m_EllipsisNumberStr;
  if (!replace) return;
  std::u32string e = USRTStaticUtil::ToCodePoints(m_EllipsisReplaceStr);
  if (e.empty()) e.assign(1, U'\u2026');
  const char32_t one[1] = {e[0]};
  m_Font->RequestCharacters(std::u32string_view(one, 1), ci.fontSize, ci.fontStyle);
  glyph = USRTGlyph{};
  m_Font->GetCharacterInfo(e[0], glyph, ci.fontSize, ci.fontStyle);
  ci.advanceX = glyph.advance + m_CharSpacing;
  ci.offcharX = m_CharSpacing + static_cast<float>(glyph.maxX / 2);
  totalWidth += ci.offcharX / 2;
  glyph.minY = static_cast<int>(ci.linedata->charMinY);
  glyph.maxY = glyph.minY + 8;
}

}  // namespace orv
