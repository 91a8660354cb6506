#pragma once
// The records of laid-out rich text: one LineInfo per line with its glyph and segment quads
// (CharData), emoji and icon records (EmojiData), and link rectangles (LinkInfo). The layout
// fills a line in line-relative coordinates; the alignment then gives the line its place and
// OnFinish moves every record there (widget rect space: origin at the pivot, y up).
//
// A line belongs to one widget (`richText`, not owned; the widget owns its lines). Main thread.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui_lists/emoji_data.h"
#include "engine/ui_lists/rich_text_font.h"
#include "host/math/color32.h"
#include "host/math/rect.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/ui/ui_vertex.h"

namespace orv {

class USRTMaskableGraphic;

// A rich-text quad sets position, colour and the first uv; the other fields keep the toolkit's
// defaults.
using USRTVertex = host::UIVertex;

enum class CharType : int { Normal = 0, UnderWire = 1, DeleteWire = 2 };
enum class WireType : int { UnderWire = 0, DeleteWire = 1 };

struct CharData {
  CharType charType = CharType::Normal;
  std::array<USRTVertex, 4> vertices;
};

struct WireInfo {
  WireType wireType = WireType::UnderWire;
  float beginX = 0;
  float endX = 0;
  host::Color32 uColor{0, 0, 255, 255};
};

struct LinkInfo {
  host::Rect rect;
  std::string paramInfo;
};

class LineInfo {
 public:
  explicit LineInfo(USRTMaskableGraphic* rich_text) : richText(rich_text) {}

  void AddCharData(char32_t c, const USRTGlyph& characterInfo, float charBeginX, float charEndX,
                   host::Color32 topColor, host::Color32 bottomColor);
  void AddEmojiData(const std::shared_ptr<EmojiData>& emojiData, float emoji_X);
  bool AddWireData(const WireInfo* underLine);
  void AddLinkData(const LinkInfo* linkInfo, float endX);
  void OnFinish();
  void ResetData();

  float x = 0;
  float y = 0;
  float z = 0;
  float width = 0;
  float emoji_height = 0;
  float height = 0;
  float charMaxHeight = 0;
  float charMinY = 0;
  float charMaxY = 0;
  USRTMaskableGraphic* richText = nullptr;
  std::vector<CharData> charDatas;
  std::vector<std::shared_ptr<EmojiData>> emojiDatas;
  std::vector<LinkInfo> linkInfos;
};

}  // namespace orv
