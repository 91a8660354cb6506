#pragma once
// The layout's cursor: where the walk over the parsed text stands and the state the tags set
// (colours, style, size, open spans and link). One per layout run; lives for that call only.

#include <cstdint>
#include <memory>

#include "engine/ui_lists/emoji_data.h"
#include "engine/ui_lists/line_info.h"
#include "engine/ui_lists/rich_text_font.h"
#include "host/math/color.h"

namespace orv {

struct CharInfo {
  int32_t i = 0;
  int32_t blockType = 0;
  int32_t blockLen = 0;
  float charX = 0;
  float charW = 0;
  host::Color topColor;
  host::Color bottomColor;
  float advanceX = 0;
  float offcharX = 0;
  USRTFontStyle fontStyle = USRTFontStyle::Normal;
  int32_t fontSize = 0;
  bool isSpaceOrTabChar = false;
  std::shared_ptr<EmojiData> emojiData;
  std::unique_ptr<WireInfo> underLine;
  std::unique_ptr<WireInfo> deleteLine;
  std::shared_ptr<LineInfo> linedata;
  std::unique_ptr<LinkInfo> linkInfo;
};

}  // namespace orv
