/*
 * Turns rich-text markup into a block mask, tag parameters and a list of wanted assets, and turns
 * such a list into sprite data. Parse decodes the text, then runs each tag expression over one
 * UTF-8 copy, and ParseSingle writes the matches back at code-point positions. PreLoadAsset is a
 * separate step: it reads m_PreLoadAssetDic and rebuilds m_AssetDataDict, so the wanted entries
 * must be in the first map before the call. The small parsers here report failure by their return
 * value and throw nothing themselves.
 */
#include "engine/ui_lists/usrt_static_util.h"

#include <array>
#include <charconv>
#include <memory>

#include "engine/log/debugger.h"
#include "engine/ui_lists/usrt_const.h"
#include "engine/ui_lists/usrt_maskable_graphic.h"
#include "host/assets/font.h"
#include "host/regex/regex.h"
#include "host/scene/scene_object.h"
#include "host/ui/rect_transform.h"

namespace orv {

namespace {

struct Expression {
  const char* pattern;
  int base;
};

// Entry k here belongs to entry k of Compiled(), so the sizes of both arrays must change together
// when a tag is added.
constexpr std::array<Expression, 17> kExpressions = {{
    {USRTConst::RICHTEXT_EMOJI_REGEX, USRTConst::RICHTEXT_EMOTE_BASE},
    {USRTConst::RICHTEXT_LINK_BEGIN_REGEX, USRTConst::RICHTEXT_LINK_BASE},
    {USRTConst::RICHTEXT_LINK_END_REGEX, USRTConst::RICHTEXT_UNDE_LINK_BASE},
    {USRTConst::RICHTEXT_COLOR_BEGIN_REGEX, USRTConst::RICHTEXT_COLOR_BASE},
    {USRTConst::RICHTEXT_COLOR_END_REGEX, USRTConst::RICHTEXT_COLOR_END},
    {USRTConst::RICHTEXT_UNDERLINE_BEGIN_REGX, USRTConst::RICHTEXT_UNDER_LINE_BASE},
    {USRTConst::RICHTEXT_UNDERLINE_END_REGX, USRTConst::RICHTEXT_UNDER_LINE_END},
    {USRTConst::RICHTEXT_DELETELINE_BEGIN_REGX, USRTConst::RICHTEXT_DELETE_LINE_BASE},
    {USRTConst::RICHTEXT_DELETELINE_END_REGX, USRTConst::RICHTEXT_DELETE_LINE_END},
    {USRTConst::RICHTEXT_BOLD_BEGIN_REGX, USRTConst::RICHTEXT_BOLD_BASE},
    {USRTConst::RICHTEXT_BOLD_END_REGX, USRTConst::RICHTEXT_BOLD_END},
    {USRTConst::RICHTEXT_ITALIC_BEGIN_REGX, USRTConst::RICHTEXT_ITALIC_BASE},
    {USRTConst::RICHTEXT_ITALIC_END_REGX, USRTConst::RICHTEXT_ITALIC_END},
    {USRTConst::RICHTEXT_SIZE_BEGIN_REGX, USRTConst::RICHTEXT_SIZE_BASE},
    {USRTConst::RICHTEXT_SIZE_END_REGX, USRTConst::RICHTEXT_SIZE_END},
    {USRTConst::RICHTEXT_NEWLINE_REGX, USRTConst::RICHTEXT_NEWLINE_BASE},
    {USRTConst::RICHTEXT_ICON_REGX, USRTConst::RICHTEXT_ICON_BASE},
}};

// Compiled once, on first use; a pattern that fails to compile is logged and skipped.
const std::array<std::unique_ptr<host::Regex>, 17>& Compiled() {
  static const auto compiled = [] {
    std::array<std::unique_ptr<host::Regex>, 17> out;
    for (size_t k = 0; k < kExpressions.size(); ++k) {
      std::string error;
      // A failed pattern leaves a null slot instead of shifting the rest, which keeps the indexes
      // in step with kExpressions; Parse tests for null.
      out[k] = host::Regex::Compile(kExpressions[k].pattern, &error);
      if (!out[k]) {
        Debugger::LogError("USRTStaticUtil: tag expression {0} does not compile: {1}",
                           {kExpressions[k].pattern, error});
      }
    }
    return out;
  }();
  return compiled;
}

// The whole string must be a number: "1.5" passes, "12px" fails. A failure may still have written
// the leading digits to `out`, so callers set their own fallback.
bool TryParseFloat(std::string_view s, float& out) {
  if (s.empty()) return false;
  const char* b = s.data();
  // from_chars does not accept a leading plus sign, so it is stepped over.
  if (*b == '+') ++b;
  auto [p, ec] = std::from_chars(b, s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Each single blank separates, so "a  b" gives "a", "" and "b", and a doubled blank shifts the
// later fields. Empty input gives one empty word. The words are views into `s` and must not
// outlive it.
std::vector<std::string_view> SplitAtBlanks(std::string_view s) {
  std::vector<std::string_view> words;
  size_t from = 0;
  for (;;) {
    const size_t at = s.find(' ', from);
    words.push_back(
        s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  return words;
}

}  // namespace

// The first kind stored for a key wins. entries_ keeps the order of insertion and index_ maps a
// key to its position there, which holds as long as entries are only appended or all dropped.
bool PreLoadAssetMap::Add(const std::string& key, int kind) {
  if (index_.count(key) != 0) return false;
  index_.emplace(key, entries_.size());
  entries_.emplace_back(key, kind);
  return true;
}

// The pointer leads into entries_, so use it before the next Add or clear. It is null for an
// unknown key.
const int* PreLoadAssetMap::Find(const std::string& key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

void PreLoadAssetMap::clear() {
  entries_.clear();
  index_.clear();
}

std::u32string USRTStaticUtil::ToCodePoints(std::string_view utf8) {
  return host::Font::DecodeUtf8(utf8);
}

std::string USRTStaticUtil::ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    // Surrogates and values above 0x10FFFF have no UTF-8 form and become U+FFFD. Each character
    // thus yields exactly one lead byte, which Parse counts to map bytes back to characters.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = U'\uFFFD';
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // For example U+00E9 gives 0xC0 | 3 = 0xC3 and then 0x80 | 0x29 = 0xA9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Takes the whole string or fails: empty input, a plus sign, trailing characters and values beyond
// 32 bits return false. Use `out` only after true.
bool USRTStaticUtil::TryParseInt32(std::string_view s, int32_t& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Allows ASCII letters, digits, '_', '-' and single dots. Slashes, blanks and ".." are refused, so
// the name cannot lead into another directory.
bool USRTStaticUtil::IsPlainAtlasName(std::string_view name) {
  if (name.empty() || name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// 1 to 499 is a static emoji and 500 to 999 an animated one; 0 or 1000 gives RICHTEXT_UNKNOWN.
int USRTStaticUtil::GetEmoteType(int idx) {
  if (idx >= USRTConst::EMOTE_IDX_BEGIN && idx <= USRTConst::EMOTE_IDX_END) {
    return USRTConst::RICHTEXT_EMOTE_BASE;
  }
  if (idx >= USRTConst::ANIM_EMOTE_IDX_BEGIN && idx <= USRTConst::ANIM_EMOTE_IDX_END) {
    return USRTConst::RICHTEXT_ANIM_EMOTE_BASE;
  }
  return USRTConst::RICHTEXT_UNKNOWN;
}

USRTParseResult USRTStaticUtil::Parse(std::string_view str, bool enableRichText) {
  USRTParseResult out;
  out.text = ToCodePoints(str);
  // The added break ends the last line like the others, so even empty input has one character to
  // lay out.
  out.text.push_back(U'\n');
  out.mask.assign(out.text.size(), 0);
  if (!enableRichText) return out;

  // "<r>" is a line break that never reaches the mask.
  std::u32string replaced;
  replaced.reserve(out.text.size());
  for (size_t i = 0; i < out.text.size(); ++i) {
    if (out.text.compare(i, 3, U"<r>") == 0) {
      replaced.push_back(U'\n');
      // Together with the loop's own step this passes the three characters of the tag: "a<r>b"
      // becomes "a", a break and "b".
      i += 2;
    } else {
      replaced.push_back(out.text[i]);
    }
  }
  out.text = std::move(replaced);

  const std::string utf8 = ToUtf8(out.text);
  // The expressions report byte offsets while the mask counts characters. For "é<b>" plus the
  // final break the table is 0 0 1 2 3 4 5, so the match at byte 2 with 3 bytes becomes character
  // 1 with length 3.
  std::vector<int> cp_at_byte(utf8.size() + 1, 0);
  int cp = 0;
  for (size_t b = 0; b < utf8.size(); ++b) {
    if ((static_cast<unsigned char>(utf8[b]) & 0xC0) != 0x80 && b != 0) ++cp;
    cp_at_byte[b] = cp;
  }
  // The extra slot serves a match that ends at the very end of the text.
  cp_at_byte[utf8.size()] = static_cast<int>(out.text.size());

  const auto& compiled = Compiled();
  for (size_t k = 0; k < kExpressions.size(); ++k) {
    if (compiled[k]) ParseSingle(utf8, cp_at_byte, *compiled[k], kExpressions[k].base, out);
  }
  return out;
}

void USRTStaticUtil::ParseSingle(std::string_view utf8, const std::vector<int>& cp_at_byte,
                                 const host::Regex& regx, int ibase, USRTParseResult& out) {
  for (const host::RegexMatch& m : regx.FindAll(utf8)) {
    const int start = cp_at_byte[m.start];
    const int length = cp_at_byte[m.start + m.length] - start;
    // The mask keeps a tag's length in two decimal digits: a longer match is no markup.
    if (length >= USRTConst::RICHTEXT_MULL_BASE) continue;
    // Only the tag's first character carries the code. "<b>" stores 20800 + 3 = 20803; a length of
    // 100 would read as 20900, the end of bold.
    out.mask[static_cast<size_t>(start)] = ibase + length;
    // The last group holds the bare parameter: "<12>" has the groups "<12>" and "12". A tag
    // without groups, such as "</b>", stores its whole text.
    const std::string_view last =
        regx.groupCount() == 0 ? utf8.substr(m.start, m.length) : m.Group(utf8, regx.groupCount());
    if (ibase == USRTConst::RICHTEXT_ICON_BASE) {
      out.preLoadAsset.Add(std::string(last), USRTConst::RICHTEXT_ICON_BASE);
    } else if (ibase == USRTConst::RICHTEXT_EMOTE_BASE) {
      int32_t n = 0;
      // The emoji expression also matches "<>", and digits may exceed 32 bits; such a tag keeps
      // its mask code but asks for no asset.
      if (TryParseInt32(last, n)) {
        if (n >= USRTConst::ANIM_EMOTE_IDX_BEGIN && n <= USRTConst::ANIM_EMOTE_IDX_END) {
          // All animated numbers share this one key, so a text adds it at most once.
          out.preLoadAsset.Add(USRTConst::actionEmojiPath_Kiton_Name,
                               USRTConst::RICHTEXT_ANIM_EMOTE_BASE);
        } else {
          out.preLoadAsset.Add(std::to_string(n), USRTConst::RICHTEXT_EMOTE_BASE);
        }
      }
    }
    out.param[start] = std::string(last);
  }
}

// Builds one EmojiData for each static emoji and icon entry. On a null argument it logs and
// returns before the clear, so the earlier data stays.
void USRTStaticUtil::PreLoadAsset(const host::RectTransform* rectTransform,
                                  std::string_view m_RefHeightGoName,
                                  const USRTMaskableGraphic* superRichText) {
  if (rectTransform == nullptr || superRichText == nullptr) {
    const std::string rt_name =
        rectTransform && rectTransform->gameObject() ? rectTransform->gameObject()->name() : "null";
    const std::string widget_name =
        superRichText && superRichText->gameObject() ? superRichText->gameObject()->name() : "null";
    Debugger::LogError(std::string("USRTStaticUtil Error: rectTransform = {0} , ") +
                           "m_AssetDataDict = {1} , m_PreLoadAssetDic = {2} , superRichText = {3}",
                       {rt_name, static_cast<int64_t>(m_AssetDataDict.size()),
                        static_cast<int64_t>(m_PreLoadAssetDic.size()), widget_name});
    return;
  }
  m_AssetDataDict.clear();
  const host::RectTransform* ref = nullptr;
  if (auto t = superRichText->transform()) {
    // The first direct child with the given name sets the height of all sprites; without one, or
    // if it has no rect transform, sizes stay as parsed.
    for (const auto& child : t->children()) {
      if (child && child->name() == m_RefHeightGoName) {
        ref = host::RectTransform::Of(child->transform().get());
        break;
      }
    }
  }
  const float base = static_cast<float>(superRichText->fontSize());
  for (const auto& [key, kind] : m_PreLoadAssetDic.entries()) {
    // Animated emoji get no entry here.
    if (kind != USRTConst::RICHTEXT_EMOTE_BASE && kind != USRTConst::RICHTEXT_ICON_BASE) continue;
    EmojiData d;
    d.assetPath = key;
    d.atlasName = EmojiAtlas();
    d.spriteName = key;
    d.width = base;
    d.height = base;
    if (kind == USRTConst::RICHTEXT_ICON_BASE) {
      // The icon parameter reads "atlas sprite width height alignment offsetY", with later words
      // optional. A single word is a sprite of the default atlas, and a width without a height is
      // ignored.
      const auto words = SplitAtBlanks(key);
      if (words.size() >= 2) {
        // The atlas is loaded as a bundle by name: text from other players must not name a path.
        if (!IsPlainAtlasName(words[0])) {
          Debugger::LogWarning(
              "USRTStaticUtil: icon atlas \"{0}\" is not a plain name; icon skipped",
              {std::string(words[0])});
          continue;
        }
        d.atlasName = std::string(words[0]);
        d.spriteName = std::string(words[1]);
      }
      if (words.size() >= 4) {
        // An unreadable size becomes 0 and not the font size set above.
        if (!TryParseFloat(words[2], d.width)) d.width = 0;
        if (!TryParseFloat(words[3], d.height)) d.height = 0;
      }
      if (words.size() >= 5) {
        if (words[4] == "upper") d.alignment = EmojiData::Alignment::Upper;
        if (words[4] == "lower") d.alignment = EmojiData::Alignment::Lower;
      }
      if (words.size() >= 6 && !TryParseFloat(words[5], d.offsetY)) d.offsetY = 0;
    }
    // Scales to the reference height and keeps the proportions: 40 by 20 with a reference of 30
    // becomes 60 by 30. The test avoids a division by zero. offsetY is not scaled.
    if (ref != nullptr) {
      const float ref_h = ref->rect().height;
      d.width = d.height != 0 ? d.width * (ref_h / d.height) : 0;
      d.height = ref_h;
    }
    // The key is the full parameter, so one icon asked for in two sizes has two entries.
    m_AssetDataDict[key] = std::move(d);
  }
}

}  // namespace orv
