#pragma once
// The codes and expressions of the rich-text markup. A tag's code in the block mask is its base
// plus its length in characters, so a code decodes as type = code / 100 * 100 and
// length = code - type; a tag is therefore at most 99 characters long.

#include <cstdint>

namespace orv {

struct USRTConst {
  static constexpr int32_t RICHTEXT_MULL_BASE = 100;
  static constexpr int32_t RICHTEXT_EMOTE_BASE = 10000;
  static constexpr int32_t RICHTEXT_ANIM_EMOTE_BASE = 10100;
  static constexpr int32_t RICHTEXT_COLOR_BASE = 20000;
  static constexpr int32_t RICHTEXT_COLOR_END = 20100;
  static constexpr int32_t RICHTEXT_LINK_BASE = 20200;
  static constexpr int32_t RICHTEXT_UNDE_LINK_BASE = 20300;
  static constexpr int32_t RICHTEXT_UNDER_LINE_BASE = 20400;
  static constexpr int32_t RICHTEXT_UNDER_LINE_END = 20500;
  static constexpr int32_t RICHTEXT_DELETE_LINE_BASE = 20600;
  static constexpr int32_t RICHTEXT_DELETE_LINE_END = 20700;
  static constexpr int32_t RICHTEXT_BOLD_BASE = 20800;
  static constexpr int32_t RICHTEXT_BOLD_END = 20900;
  static constexpr int32_t RICHTEXT_ITALIC_BASE = 21000;
  static constexpr int32_t RICHTEXT_ITALIC_END = 21100;
  static constexpr int32_t RICHTEXT_SIZE_BASE = 21200;
  static constexpr int32_t RICHTEXT_SIZE_END = 21300;
  static constexpr int32_t RICHTEXT_NEWLINE_BASE = 21400;
  static constexpr int32_t RICHTEXT_ICON_BASE = 21500;
  static constexpr int32_t RICHTEXT_UNKNOWN = -9999;

  static constexpr int32_t FIXED_LEN_COLOR_EIGHT_BLOCK = 15;
  static constexpr int32_t FIXED_LEN_COLOR_BLOCK = 17;
  static constexpr int32_t FIXED_LEN_COLOR_MORPH_BLOCK = 25;

  static constexpr int32_t EMOTE_IDX_BEGIN = 1;
  static constexpr int32_t EMOTE_IDX_END = 499;
  static constexpr int32_t ANIM_EMOTE_IDX_BEGIN = 500;
  static constexpr int32_t ANIM_EMOTE_IDX_END = 999;

  // Formats that turn an emoji number or an icon parameter into its asset key.
  static constexpr const char* staticEmojiPath_Png_Name = "{0}";
  static constexpr const char* actionEmojiPath_Kiton_Name = "";
  static constexpr const char* icon_name = "{0}";

  // In the order the parser applies them.
  static constexpr const char* RICHTEXT_EMOJI_REGEX = R"((\<(\d*)\>))";
  static constexpr const char* RICHTEXT_LINK_BEGIN_REGEX = R"(\<url=(.+?)\>)";
  static constexpr const char* RICHTEXT_LINK_END_REGEX = R"(\</url\>)";
  static constexpr const char* RICHTEXT_COLOR_BEGIN_REGEX =
      R"(\<color=#([0-9a-fA-F]{6}|[0-9a-fA-F]{8}|[0-9a-fA-F]{16})\>)";
  static constexpr const char* RICHTEXT_COLOR_END_REGEX = R"(\</color\>)";
  static constexpr const char* RICHTEXT_UNDERLINE_BEGIN_REGX = R"(\<u\>)";
  static constexpr const char* RICHTEXT_UNDERLINE_END_REGX = R"(\</u\>)";
  static constexpr const char* RICHTEXT_DELETELINE_BEGIN_REGX = R"(\<d\>)";
  static constexpr const char* RICHTEXT_DELETELINE_END_REGX = R"(\</d\>)";
  static constexpr const char* RICHTEXT_BOLD_BEGIN_REGX = R"(\<b\>)";
  static constexpr const char* RICHTEXT_BOLD_END_REGX = R"(\</b\>)";
  static constexpr const char* RICHTEXT_ITALIC_BEGIN_REGX = R"(\<i\>)";
  static constexpr const char* RICHTEXT_ITALIC_END_REGX = R"(\</i\>)";
  static constexpr const char* RICHTEXT_SIZE_BEGIN_REGX = R"(\<size=(\d+)\>)";
  static constexpr const char* RICHTEXT_SIZE_END_REGX = R"(\</size\>)";
  static constexpr const char* RICHTEXT_NEWLINE_REGX = R"(\<br\>)";
  static constexpr const char* RICHTEXT_ICON_REGX = R"(\<icon=(.+?)\>)";

  // Sizes a size tag may ask for; others are declined (the tag stays text).
  static constexpr int32_t MIN_TAG_FONT_SIZE = 1;
  static constexpr int32_t MAX_TAG_FONT_SIZE = 512;
};

}  // namespace orv
