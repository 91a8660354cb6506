/*
 * Lays out tagged rich text in lines, turns the lines into quads and finds the link under a click.
 * The Calc methods share one CharInfo that carries the state of the walk: pen position, colours,
 * style, size and the wires and link still open. A tag method changes that state, and a line end
 * closes the open pieces into the line and reopens them on the next. CalcAlignment needs the
 * finished lines and their total height, so it comes after them; clicks are then tested against
 * the lines' link rects.
 */
#include "engine/ui_lists/usrt_c_polygon.h"

#include <algorithm>
#include <array>

#include "engine/ui_lists/usrt_const.h"
#include "engine/ui_lists/usrt_static_util.h"
#include "host/scene/scene_object.h"
#include "host/ui/event_data.h"
#include "host/ui/rect_transform.h"
#include "host/ui/rect_transform_utility.h"

namespace orv {

namespace {

// Style after a tag, by the style before it (normal, bold, italic, bold and italic); no stack.
constexpr std::array<USRTFontStyle, 4> kAfterBoldBegin = {
    USRTFontStyle::Bold, USRTFontStyle::Bold, USRTFontStyle::BoldAndItalic, USRTFontStyle::Bold};
// Indexed by the numeric value of the style, so the enum must keep the order normal, bold, italic,
// bold and italic. Ending bold on entry 3 leaves italic.
constexpr std::array<USRTFontStyle, 4> kAfterBoldEnd = {
    USRTFontStyle::Normal, USRTFontStyle::Normal, USRTFontStyle::Italic, USRTFontStyle::Italic};
constexpr std::array<USRTFontStyle, 4> kAfterItalicBegin = {
    USRTFontStyle::Italic, USRTFontStyle::BoldAndItalic, USRTFontStyle::Italic,
    USRTFontStyle::Italic};
// Ending italic on entry 3 leaves bold, and on entry 2 normal.
constexpr std::array<USRTFontStyle, 4> kAfterItalicEnd = {
    USRTFontStyle::Normal, USRTFontStyle::Bold, USRTFontStyle::Normal, USRTFontStyle::Bold};

// Does no checking: at + 1 must lie within the string and both characters must be hex digits. "1F"
// gives 1 * 16 + 15 = 31.
int HexByte(const std::string& hex, size_t at) {
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
  };
  return digit(hex[at]) * 16 + digit(hex[at + 1]);
}

// Four vertices of one quad, moved by (dx, dy), and its two triangles; `q` grows by one.
void AddQuad(host::VertexHelper& vh, int& q, const CharData& quad, float dx, float dy,
             const host::Color32* color) {
  for (const auto& v : quad.vertices) {
    host::UIVertex out = v;
    out.position.x += dx;
    out.position.y += dy;
    if (color != nullptr) out.color = *color;
    vh.AddVert(out);
  }
  // Holds only while the helper contains nothing but quads counted by q. For q = 2 the vertices
  // are 8 to 11 and the triangles (8, 9, 10) and (10, 11, 8).
  const int b = 4 * q;
  vh.AddTriangle(b, b + 1, b + 2);
  vh.AddTriangle(b + 2, b + 3, b);
  ++q;
}

}  // namespace

void USRTCPolygon::OnPopulateCharMesh(host::VertexHelper& vh, int& index, const LineInfo& line) {
  OffPix = m_outLineWidth;
  const float w = OffPix;
  const float offsets[4][2] = {{w, w}, {w, -w}, {-w, -w}, {-w, w}};
  for (const auto& quad : line.charDatas) {
    if (m_IsNeedOutLine && quad.charType == CharType::Normal) {
      // The four shifted copies are added before the character itself, so it is drawn over them.
      // An outlined character therefore costs 5 quads, or 20 vertices, while other quad types stay
      // at one.
      for (const auto& o : offsets) AddQuad(vh, index, quad, o[0], o[1], &m_OutLineColor);
    }
    AddQuad(vh, index, quad, 0, 0, nullptr);
  }
}

void USRTCPolygon::OnPointerClick(host::PointerEventData& eventData) {
  if (!onClickLinkCallBack || m_IsDrag) return;
  auto camera = uiCamera.lock();
  // The camera is held weakly and looked up by tag again once it is gone; without one the click is
  // dropped.
  if (!host::Alive(camera)) {
    auto tagged = host::SceneObject::FindWithTag("UICamera");
    camera = tagged ? tagged->GetComponent<host::Camera>() : nullptr;
    if (!camera) return;
    uiCamera = camera;
  }
  // The local point is measured from the pivot, the same origin CalcAlignment uses to place the
  // lines.
  const auto* rt = host::RectTransform::Of(transform().get());
  host::Vector2 local;
  if (rt == nullptr || !host::RectTransformUtility::ScreenPointToLocalPointInRectangle(
                           *rt, eventData.position, camera.get(), &local)) {
    return;
  }
  for (const auto& line : m_Lines) {
    for (const auto& link : line->linkInfos) {
      if (!link.rect.Contains(local)) continue;
      // The callback may replace this widget's text; it gets its own copy of the parameter.
      const std::string param = link.paramInfo;
      // The return has to follow at once, since the callback may have replaced the lines that both
      // loops are walking.
      onClickLinkCallBack(param);
      return;
    }
  }
}

float USRTCPolygon::RectWidth() const {
  const auto* rt = host::RectTransform::Of(transform().get());
  return rt ? rt->rect().width : 0.0f;
}

float USRTCPolygon::RectHeight() const {
  const auto* rt = host::RectTransform::Of(transform().get());
  return rt ? rt->rect().height : 0.0f;
}

// Without a custom width this is the rect's width, which is 0 when there is no rect transform.
float USRTCPolygon::WrapWidth() const {
  return m_IsCustomWidthToNewLine ? m_CustomWidthToNewLine : RectWidth();
}

// Just sets a flag for the font in use; no layout is done here.
void USRTCPolygon::FontTextureRebuilt(const RichTextFont* changeFont) {
  if (m_Font && m_Font.get() == changeFont) m_IsFontTextureDirty = true;
}

// Parameters are keyed by the tag's position in the parsed text. The pointer stays good while its
// entry remains in the dictionary.
const std::string* USRTCPolygon::ParamAt(const CharInfo& ci) const {
  auto it = m_ParamDict.find(ci.i);
  return it == m_ParamDict.end() ? nullptr : &it->second;
}

std::shared_ptr<LineInfo> USRTCPolygon::NewLine(size_t expected_quads) {
  auto line = TakeSpareLine();
  line->height = m_LineHeght;
  line->charDatas.reserve(expected_quads);
  return line;
}

bool USRTCPolygon::CalcColorText(CharInfo& ci, bool begin) {
  return begin ? CalcColorTextBegin(ci) : CalcColorTextEnd(ci);
}

// A missing parameter or a length that does not match the block returns false and leaves the
// colours alone. "FF8000" gives 1, about 0.5 and 0 for red, green and blue.
bool USRTCPolygon::CalcColorTextBegin(CharInfo& ci) {
  const std::string* p = ParamAt(ci);
  if (p == nullptr) return false;
  const std::string& hex = *p;
  const float base_a = static_cast<float>(m_TColor.a) / 255.0f;
  auto channel = [&](size_t pair) { return static_cast<float>(HexByte(hex, pair * 2)) / 255.0f; };
  // The first colour's alpha: its own when the tag may carry one, else the base colour's.
  auto first_alpha = [&](bool has_alpha) {
    // With alpha analysis on, "FF000080" gets alpha 128 / 255, about 0.5, and a six-digit colour
    // gets 1. With it off, both take the base colour's alpha.
    if (m_AnalysisLableAlpha) return has_alpha ? channel(3) : 1.0f;
    return base_a;
  };
  switch (ci.blockLen) {
    case USRTConst::FIXED_LEN_COLOR_EIGHT_BLOCK:
      if (hex.size() != 6) return false;
      ci.topColor = {channel(0), channel(1), channel(2), first_alpha(false)};
      ci.bottomColor = ci.topColor;
      break;
    case USRTConst::FIXED_LEN_COLOR_BLOCK:
      if (hex.size() != 8) return false;
      ci.topColor = {channel(0), channel(1), channel(2), first_alpha(true)};
      ci.bottomColor = ci.topColor;
      break;
    // Pairs 0 to 3 colour the top and pairs 4 to 7 the bottom. The bottom alpha comes from the tag
    // whether or not alpha analysis is on.
    case USRTConst::FIXED_LEN_COLOR_MORPH_BLOCK:
      if (hex.size() != 16) return false;
      ci.topColor = {channel(0), channel(1), channel(2), first_alpha(true)};
      ci.bottomColor = {channel(4), channel(5), channel(6), channel(7)};
      break;
    default:
      return false;
  }
  // Comes after the new colours are set, because the next underline piece copies topColor.
  SplitUnderLineAtColour(ci);
  return true;
}

// Goes back to the base colour, not to that of an enclosing tag, as colours are not stacked.
bool USRTCPolygon::CalcColorTextEnd(CharInfo& ci) {
  ci.topColor = m_TColor;
  ci.bottomColor = m_TColor;
  SplitUnderLineAtColour(ci);
  return true;
}

void USRTCPolygon::SplitUnderLineAtColour(CharInfo& ci) {
  if (!ci.underLine) return;
  // The pen already includes the spacing after the last character. At charX 50 with spacing 2 the
  // piece ends at 48, and if the line accepted it the next one starts at 48 too, leaving no gap.
  ci.underLine->endX = ci.charX - m_CharSpacing;
  const bool added = ci.linedata && ci.linedata->AddWireData(ci.underLine.get());
  auto next = std::make_unique<WireInfo>();
  next->wireType = WireType::UnderWire;
  next->beginX = added ? ci.charX - m_CharSpacing : ci.charX;
  next->uColor = ci.topColor;
  ci.underLine = std::move(next);
}

bool USRTCPolygon::CalcLink(CharInfo& ci, bool begin) {
  return begin ? CalcLinkBegin(ci) : CalcLinkEnd(ci);
}

// A link still open at this point is replaced without being added to the line.
bool USRTCPolygon::CalcLinkBegin(CharInfo& ci) {
  const std::string* p = ParamAt(ci);
  if (p == nullptr) return false;
  ci.linkInfo = std::make_unique<LinkInfo>();
  ci.linkInfo->paramInfo = *p;
  ci.linkInfo->rect.x = ci.charX;
  return true;
}

// Closing a link also restores the base colour, so a colour set inside the link ends with it.
bool USRTCPolygon::CalcLinkEnd(CharInfo& ci) {
  if (!ci.linkInfo) return false;
  if (ci.linedata) ci.linedata->AddLinkData(ci.linkInfo.get(), ci.charX - m_CharSpacing);
  ci.linkInfo.reset();
  ci.topColor = m_TColor;
  ci.bottomColor = m_TColor;
  return true;
}

bool USRTCPolygon::CalcUnderLine(CharInfo& ci, bool begin) {
  return begin ? CalcUnderLineBegin(ci) : CalcUnderLineEnd(ci);
}

bool USRTCPolygon::CalcUnderLineBegin(CharInfo& ci) {
  ci.underLine = std::make_unique<WireInfo>();
  ci.underLine->wireType = WireType::UnderWire;
  ci.underLine->beginX = ci.charX;
  ci.underLine->uColor = ci.topColor;
  return true;
}

bool USRTCPolygon::CalcUnderLineEnd(CharInfo& ci) {
  if (!ci.underLine) return false;
  ci.underLine->endX = ci.charX - m_CharSpacing;
  if (ci.linedata) ci.linedata->AddWireData(ci.underLine.get());
  ci.underLine.reset();
  return true;
}

bool USRTCPolygon::CalcDeleteLine(CharInfo& ci, bool begin) {
  return begin ? CalcDeleteLineBegin(ci) : CalcDeleteLineEnd(ci);
}

// Takes the base colour rather than the current one, which is why colour tags split underlines but
// not delete lines.
bool USRTCPolygon::CalcDeleteLineBegin(CharInfo& ci) {
  ci.deleteLine = std::make_unique<WireInfo>();
  ci.deleteLine->wireType = WireType::DeleteWire;
  ci.deleteLine->beginX = ci.charX;
  ci.deleteLine->uColor = m_TColor;
  return true;
}

bool USRTCPolygon::CalcDeleteLineEnd(CharInfo& ci) {
  if (!ci.deleteLine) return false;
  ci.deleteLine->endX = ci.charX - m_CharSpacing;
  if (ci.linedata) ci.linedata->AddWireData(ci.deleteLine.get());
  ci.deleteLine.reset();
  return true;
}

void USRTCPolygon::CalcBold(CharInfo& ci, bool begin) {
  const auto k = static_cast<size_t>(ci.fontStyle);
  ci.fontStyle = begin ? kAfterBoldBegin[k] : kAfterBoldEnd[k];
}

void USRTCPolygon::CalcItalic(CharInfo& ci, bool begin) {
  const auto k = static_cast<size_t>(ci.fontStyle);
  ci.fontStyle = begin ? kAfterItalicBegin[k] : kAfterItalicEnd[k];
}

// The end tag restores the base size, not an enclosing tag's. A begin tag that does not parse or
// is out of range leaves the size as it was.
bool USRTCPolygon::CalcSize(CharInfo& ci, bool begin) {
  if (!begin) {
    ci.fontSize = m_FontSize;
    return true;
  }
  const std::string* p = ParamAt(ci);
  int32_t size = 0;
  if (p == nullptr || !USRTStaticUtil::TryParseInt32(*p, size)) return false;
  // A size outside what a font can rasterise is no tag.
  if (size < USRTConst::MIN_TAG_FONT_SIZE || size > USRTConst::MAX_TAG_FONT_SIZE) return false;
  ci.fontSize = size;
  return true;
}

void USRTCPolygon::CalcNormalChar(CharInfo& ci, USRTGlyph& glyph) {
  const char32_t c = m_ParsedText[static_cast<size_t>(ci.i)];
  ci.isSpaceOrTabChar = c == U' ' || c == U'\t';
  ci.charW = glyph.advance;
}

// The glyph's advance stays as the width when the number or the asset is missing. Numbers in the
// animated range share a single asset key, and others use their own decimal text.
void USRTCPolygon::CalcEmoji(CharInfo& ci, USRTGlyph& glyph) {
  ci.charW = glyph.advance;
  const std::string* p = ParamAt(ci);
  int32_t n = 0;
  if (p == nullptr || !USRTStaticUtil::TryParseInt32(*p, n)) return;
  const std::string key = n >= USRTConst::ANIM_EMOTE_IDX_BEGIN && n <= USRTConst::ANIM_EMOTE_IDX_END
                              ? std::string(USRTConst::actionEmojiPath_Kiton_Name)
                              : std::to_string(n);
  auto it = USRTStaticUtil::m_AssetDataDict.find(key);
  if (it == USRTStaticUtil::m_AssetDataDict.end()) return;
  // The asset type is set on a new object, not on the shared dictionary entry.
  ci.emojiData = std::make_shared<EmojiData>(it->second);
  ci.emojiData->assetType = USRTConst::RICHTEXT_EMOTE_BASE;
  ci.charW = ci.emojiData->width;
}

// Works like CalcEmoji, but the parameter text itself is the asset key.
void USRTCPolygon::CalcIcon(CharInfo& ci, USRTGlyph& glyph) {
  ci.charW = glyph.advance;
  const std::string* p = ParamAt(ci);
  if (p == nullptr) return;
  auto it = USRTStaticUtil::m_AssetDataDict.find(*p);
  if (it == USRTStaticUtil::m_AssetDataDict.end()) return;
  ci.emojiData = std::make_shared<EmojiData>(it->second);
  ci.emojiData->assetType = USRTConst::RICHTEXT_ICON_BASE;
  ci.charW = ci.emojiData->width;
}

// Returns true when the layout must stop because the text is truncated. The flag takesNoRoom is
// true for a line break and false for a wrapped character, which still needs its place on the next
// line.
bool USRTCPolygon::EndLine(CharInfo& ci, int lenght, float width, bool takesNoRoom) {
  LineInfo& line = *ci.linedata;
  line.width = width;
  const float end_x = ci.charX - m_CharSpacing;
  if (ci.underLine) {
    ci.underLine->endX = end_x;
    line.AddWireData(ci.underLine.get());
    // The open wire continues from x = 0 on the next line with the same type and colour.
    auto next = std::make_unique<WireInfo>(*ci.underLine);
    next->beginX = 0;
    ci.underLine = std::move(next);
  }
  if (ci.deleteLine) {
    ci.deleteLine->endX = end_x;
    line.AddWireData(ci.deleteLine.get());
    auto next = std::make_unique<WireInfo>(*ci.deleteLine);
    next->beginX = 0;
    ci.deleteLine = std::move(next);
  }
  if (ci.linkInfo) {
    line.AddLinkData(ci.linkInfo.get(), end_x);
    // Only the parameter is carried over; the rect starts afresh, so one link can have a clickable
    // rect on several lines.
    auto next = std::make_unique<LinkInfo>();
    next->paramInfo = ci.linkInfo->paramInfo;
    ci.linkInfo = std::move(next);
  }
  totalHeight += line.height;
  // The line that does not fit is never added. With rect height 50, line height 20 and spacing 5,
  // the totals at the check are 20, 45 and 70, so two lines remain.
  if (m_VerticalOverflow == USRTVerticalWrap::Truncate && totalHeight > RectHeight()) return true;
  totalHeight += m_LineSpacing;
  if (line.width > preferredWidth()) SetPreferredWidth(line.width);
  ci.charX = 0;
  if (takesNoRoom) {
    totalWidth = 0;
    ci.offcharX = 0;
    ci.charW = 0;
  } else {
    // The wrapped character opens the next line, so its advance is already counted there.
    totalWidth = ci.advanceX;
  }
  m_Lines.push_back(ci.linedata);
  if (ci.i != lenght - 1) {
    // Lines of one text tend to be alike: room for as many quads as the last one took.
    const size_t left = static_cast<size_t>(lenght - ci.i);
    ci.linedata = NewLine(std::min(left, ci.linedata->charDatas.size() + 8));
  }
  return false;
}

// The clamp gives an empty line width 0 instead of minus the spacing. The reset afterwards also
// covers the truncated case, in which EndLine returns before clearing the width.
bool USRTCPolygon::CalcNewLineSymbol(CharInfo& ci, int lenght) {
  const bool stop = EndLine(ci, lenght, std::max(totalWidth - m_CharSpacing, 0.0f), true);
  totalWidth = 0;
  return stop;
}

// The running width already includes the current character. With wrap width 100, spacing 2,
// advance 12 and total 104, the test sees 102 and wraps; the finished line is 90 wide and the next
// starts at 12.
bool USRTCPolygon::CalcNewLine(CharInfo& ci, int lenght, const std::u32string& text) {
  const bool newline = text[static_cast<size_t>(ci.i)] == U'\n';
  const bool wrap =
      m_HorizontalOverflow == USRTHorizontalWrap::Wrap && totalWidth - m_CharSpacing >= WrapWidth();
  if (!newline && !wrap) return false;
  return EndLine(ci, lenght, std::max(totalWidth - ci.advanceX - m_CharSpacing, 0.0f), newline);
}

void USRTCPolygon::CalcAlignment() {
  const float w = RectWidth();
  const float h = RectHeight();
  host::Vector2 pivot{0.5f, 0.5f};
  if (const auto* rt = host::RectTransform::Of(transform().get())) pivot = rt->pivot();
  // The alignment value packs row and column: 7 gives row 2 and column 1, bottom and centred.
  const int anchor = static_cast<int>(m_Alignment);
  const int row = anchor / 3;
  const int column = anchor % 3;
  const float top = (1 - pivot.y) * h;
  const float tall = preferredHeight();
  float y = top;
  // The minimum keeps text taller than the rect from starting above its top, so it overflows
  // downwards. With height 100, a centred pivot and text 60 tall, y is 30; at 140 tall it would be
  // 70 and is held at 50.
  if (row == 1) y = std::min(top, top - (h - tall) / 2);
  if (row == 2) y = std::min(top, top - (h - tall));
  for (auto& line : m_Lines) {
    float x = -pivot.x * w;
    if (column == 1) x = (w - line->width) / 2 - pivot.x * w;
    if (column == 2) x = w - line->width - pivot.x * w;
    line->x = x;
    line->y = y;
    // Runs once x and y are set, so the line can finish itself from its final position.
    line->OnFinish();
    y = y - line->height - m_LineSpacing;
  }
}

}  // namespace orv
