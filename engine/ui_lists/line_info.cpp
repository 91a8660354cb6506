/*
 * Turns the glyphs, emoji, wires and links of one text line into records and then into placed
 * quads. The Add calls gather the records, glyphs and emoji also growing the line's height, with
 * quads measured from a baseline at y 0. OnFinish needs the final height and the line's x and y,
 * so it comes after the last Add, and it runs once per fill because it shifts the records in
 * place.
 */
#include "engine/ui_lists/line_info.h"

#include <algorithm>
#include <cmath>

#include "engine/ui_lists/usrt_maskable_graphic.h"

namespace orv {

namespace {

// The glyph at the widget's base size and normal style (zero metrics without a font or glyph).
USRTGlyph BaseGlyph(const USRTMaskableGraphic* rt, char32_t c) {
  USRTGlyph g;
  if (rt != nullptr && rt->font()) {
    rt->font()->GetCharacterInfo(c, g, rt->fontSize(), USRTFontStyle::Normal);
  }
  return g;
}

// Sets the fields a quad owns; the others keep the toolkit's defaults.
void Set(USRTVertex& v, float x, float y, float z, host::Color32 color, host::Vector2 uv) {
  v.position = {x, y, z};
  v.color = color;
  v.uv0 = uv;
}

void Shift(CharData& q, float dx, float dy) {
  for (auto& v : q.vertices) {
    v.position.x += dx;
    v.position.y += dy;
  }
}

}  // namespace

void LineInfo::AddCharData(char32_t c, const USRTGlyph& ci, float charBeginX, float charEndX,
                           host::Color32 topColor, host::Color32 bottomColor) {
  // Both extents start at 0, so the baseline counts as inside them. Glyphs of -4 to 14 and -2 to
  // 16 give -4, 16 and a height of 20, more than either glyph's own 18.
  charMinY = std::min(charMinY, static_cast<float>(ci.minY));
  charMaxY = std::max(charMaxY, static_cast<float>(ci.maxY));
  charMaxHeight = std::max(charMaxHeight, charMaxY - charMinY);
  height = std::max(height, charMaxHeight);
  // A newline has counted towards the height by now but gets no quad.
  if (c == U'\n') return;
  CharData& q = charDatas.emplace_back();
  q.charType = CharType::Normal;
  const auto top = static_cast<float>(ci.maxY);
  const auto bottom = static_cast<float>(ci.minY);
  Set(q.vertices[0], charBeginX, top, z, topColor, ci.uvTopLeft);
  Set(q.vertices[1], charEndX, top, z, topColor, ci.uvTopRight);
  Set(q.vertices[2], charEndX, bottom, z, bottomColor, ci.uvBottomRight);
  Set(q.vertices[3], charBeginX, bottom, z, bottomColor, ci.uvBottomLeft);
}

void LineInfo::AddEmojiData(const std::shared_ptr<EmojiData>& emojiData, float emoji_X) {
  if (!emojiData) return;
  emojiData->x = emoji_X;
  height = std::max(height, emojiData->height);
  emoji_height = std::max(emoji_height, emojiData->height);
  emojiDatas.push_back(emojiData);
}

bool LineInfo::AddWireData(const WireInfo* w) {
  // Only a reversed span is refused; one of zero width is still stored.
  if (w == nullptr || w->beginX > w->endX) return false;
  const USRTGlyph under = BaseGlyph(richText, U'_');
  const auto t = static_cast<float>((under.maxY - under.minY) / 2);
  const USRTGlyph block = BaseGlyph(richText, U'\u2588');
  const float du = (block.uvTopRight.x - block.uvTopLeft.x) / 4;
  const float dv = (block.uvTopRight.y - block.uvTopLeft.y) / 4;
  CharData q;
  q.charType = w->wireType == WireType::UnderWire ? CharType::UnderWire : CharType::DeleteWire;
  Set(q.vertices[0], w->beginX, t, z, w->uColor, block.uvTopLeft + host::Vector2{du, -dv});
  Set(q.vertices[1], w->endX, t, z, w->uColor, block.uvTopRight + host::Vector2{-du, -dv});
  Set(q.vertices[2], w->endX, 0, z, w->uColor, block.uvBottomRight + host::Vector2{-du, dv});
  Set(q.vertices[3], w->beginX, 0, z, w->uColor, block.uvBottomLeft + host::Vector2{du, dv});
  charDatas.push_back(q);
  return true;
}

void LineInfo::AddLinkData(const LinkInfo* linkInfo, float endX) {
  if (linkInfo == nullptr) return;
  // Works on a copy, so the caller's open link stays unchanged and can go on to the next line.
  LinkInfo l = *linkInfo;
  l.rect.width = endX - l.rect.x;
  linkInfos.push_back(std::move(l));
}

void LineInfo::OnFinish() {
  const float bottom = y - height;
  const float offset_y = richText != nullptr ? richText->charOffsetY() : 0.0f;
  // With emoji the text goes near the middle: y 0, emoji and line height 40 and text height 20
  // give -40 + 20 - 5 = -25, which is 5 below the centre of the line.
  const float emoji_shift = bottom + emoji_height / 2 - charMaxHeight / 4;
  for (auto& q : charDatas) {
    float dy = 0;
    if (emoji_height > 0) {
      dy = emoji_shift;
    } else if (q.charType == CharType::Normal) {
      // Lifts the deepest glyph onto the bottom: with bottom -20 and charMinY -4 the baseline
      // lands at -16.
      dy = bottom + std::fabs(charMinY);
    } else if (q.charType == CharType::UnderWire) {
      dy = bottom;
    } else {
      dy = bottom + charMaxHeight / 2;
    }
    Shift(q, x, dy + offset_y);
  }
  for (auto& e : emojiDatas) {
    const float left = e->x;
    // Left edge becomes centre: line x -50, left 30 and width 20 give -10.
    e->x = x + left + e->width / 2;
    switch (e->alignment) {
      case EmojiData::Alignment::Upper:
        e->y = bottom + e->height + e->offsetY;
        break;
      case EmojiData::Alignment::Lower:
        e->y = bottom + e->offsetY;
        break;
      default:
        e->y = bottom + e->height / 2 + e->offsetY;
        break;
    }
  }
  for (auto& l : linkInfos) {
    l.rect.x += x;
    l.rect.y = bottom;
    l.rect.height = charMaxHeight;
  }
}

void LineInfo::ResetData() {
  charDatas.clear();
  emojiDatas.clear();
  linkInfos.clear();
}

}  // namespace orv
