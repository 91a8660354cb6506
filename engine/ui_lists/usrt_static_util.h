#pragma once
// The rich-text markup parser and the asset preparation behind it.
//
// Parse leaves the text in place (tags included) and returns, per character position, the code
// of a tag starting there (USRTConst), the tags' parameters, and the emoji and icon assets the
// text names. Text is decoded once into code points: positions, lengths and counts are code
// points. PreLoadAsset turns the named assets into size-and-sprite records for one widget.
//
// The preload map, the record map and dy_emoji are process-wide working state of the current
// parse: every parse replaces the preload map and every preparation rebuilds the record map, and
// the layout of the same widget reads both right after. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ui_lists/emoji_data.h"

namespace orv {

namespace host {
class Regex;
class RectTransform;
}  // namespace host

class USRTMaskableGraphic;

// Asset key -> kind, in registration order; the first registration of a key wins.
class PreLoadAssetMap {
 public:
  // False (and nothing changed) when the key is already there.
  bool Add(const std::string& key, int kind);
  // The kind, or nullptr.
  const int* Find(const std::string& key) const;
  const std::vector<std::pair<std::string, int>>& entries() const { return entries_; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear();

 private:
  std::vector<std::pair<std::string, int>> entries_;
  std::unordered_map<std::string, size_t> index_;
};

struct USRTParseResult {
  std::u32string text;               // the parsed text; always ends with "\n"
  std::vector<int32_t> mask;         // one code per position of `text` (at least)
  std::map<int, std::string> param;  // position -> the tag's parameter (UTF-8)
  PreLoadAssetMap preLoadAsset;
};

class USRTStaticUtil {
 public:
  static USRTParseResult Parse(std::string_view str, bool enableRichText);
  // Applies one expression over the UTF-8 form of the text. `cp_at_byte` maps a byte offset of
  // `utf8` to its code point index (one entry per byte, plus the end).
  static void ParseSingle(std::string_view utf8, const std::vector<int>& cp_at_byte,
                          const host::Regex& regx, int ibase, USRTParseResult& out);

  // Rebuilds m_AssetDataDict from m_PreLoadAssetDic for `superRichText`, whose rect is
  // `rectTransform`; `m_RefHeightGoName` names the optional size-reference child.
  static void PreLoadAsset(const host::RectTransform* rectTransform,
                           std::string_view m_RefHeightGoName,
                           const USRTMaskableGraphic* superRichText);

  static int GetEmoteType(int idx);

  // The emoji atlas; empty means "emoji_g6".
  static inline std::string dy_emoji;
  static std::string EmojiAtlas() { return dy_emoji.empty() ? "emoji_g6" : dy_emoji; }

  static inline PreLoadAssetMap m_PreLoadAssetDic;
  static inline std::unordered_map<std::string, EmojiData> m_AssetDataDict;

  // UTF-8 <-> code points. A malformed sequence decodes as U+FFFD; encoding writes U+FFFD for
  // a surrogate or a value past U+10FFFF.
  static std::u32string ToCodePoints(std::string_view utf8);
  static std::string ToUtf8(std::u32string_view text);
  // A whole decimal 32-bit integer (ASCII digits, optional "-"); false otherwise.
  static bool TryParseInt32(std::string_view s, int32_t& out);
  // An atlas name a record may carry: letters, digits, "_", "-", "."; no "..".
  static bool IsPlainAtlasName(std::string_view name);
};

}  // namespace orv
