/*
 * Turns a string into positioned quads, or just into line sizes. Parse strips the rich tags into
 * glyphs, Request has the font prepare their characters, and Break splits them into measured
 * lines; Populate then truncates, aligns and emits quads, while Measure stops at the lines and
 * leaves the stored results alone. A glyph without a size tag carries size 0, resolved against the
 * base size only when used, so best fit can try many sizes on one parse. Request has to run before
 * advances or uvs are read at a given size.
 */
#include "host/ui/text_generator.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <utility>

#include "host/ui/color_utility.h"

namespace orv::host {
namespace {

// How far italic quads lean: the x shift per unit of height above the baseline.
constexpr float kItalicSlant = 0.2f;
// The longest tag body looked at.
constexpr size_t kMaxTag = 64;

bool IsBlank(char32_t c) { return c == U' ' || c == U'\t'; }
bool IsBreak(char32_t c) { return c == U'\n'; }
// A carriage return gets no quad, yet it is neither a blank nor a break: it ends no line and
// offers no place to wrap.
bool Visible(char32_t c) { return !IsBlank(c) && !IsBreak(c) && c != U'\r'; }

enum class TagKind { Bold, Italic, Size, Color };

struct Tag {
  size_t begin = 0, end = 0;  // code point range of the whole tag, '<' to '>'
  TagKind kind = TagKind::Bold;
  bool close = false;
  int size = 0;
  Color32 color;
  bool matched = false;
};

// One code point outside printable ASCII empties the result, and ReadTag then finds no known name
// in it.
std::string Narrow(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) {
    if (c > 0x7E || c < 0x20) return {};
    out.push_back(static_cast<char>(c));
  }
  return out;
}

std::string_view Unquote(std::string_view v) {
  // Both ends must be the same quote mark, and the length test keeps a lone quote from counting as
  // a pair.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// A tag body ("b", "/size", "color=#fff"); false when it is not a known, well-formed tag.
bool ReadTag(const std::string& body, Tag& tag) {
  std::string_view b = body;
  tag.close = !b.empty() && b.front() == '/';
  if (tag.close) b.remove_prefix(1);
  const auto eq = b.find('=');
  const std::string_view name = b.substr(0, eq);
  const std::string_view value = eq == std::string_view::npos ? "" : Unquote(b.substr(eq + 1));
  const bool has_value = eq != std::string_view::npos;
  if (name == "b" || name == "i") {
    // Covers closing tags as well: neither "b=1" nor "/b=1" is a tag.
    if (has_value) return false;
    tag.kind = name == "b" ? TagKind::Bold : TagKind::Italic;
    return true;
  }
  if (name == "size") {
    tag.kind = TagKind::Size;
    if (tag.close) return !has_value;
    int n = 0;
    const auto r = std::from_chars(value.data(), value.data() + value.size(), n);
    // The whole value has to be a positive number: "12px" stops at the p, and a number too large
    // for int sets an error.
    if (r.ec != std::errc() || r.ptr != value.data() + value.size() || n <= 0) return false;
    tag.size = std::min(n, 512);
    return true;
  }
  if (name == "color") {
    tag.kind = TagKind::Color;
    if (tag.close) return !has_value;
    Color c;
    if (!ColorUtility::TryParseHtmlString(value, c)) return false;
    tag.color = Color32(c);
    return true;
  }
  return false;
}

// Tags only add to the base style. The counts let equal tags nest: after two opening bold tags,
// the first closing one leaves 1 and the text stays bold.
FontStyle StyleOf(int bold, int italic, FontStyle base) {
  const bool b = bold > 0 || base == FontStyle::Bold || base == FontStyle::BoldAndItalic;
  const bool i = italic > 0 || base == FontStyle::Italic || base == FontStyle::BoldAndItalic;
  if (b && i) return FontStyle::BoldAndItalic;
  if (b) return FontStyle::Bold;
  if (i) return FontStyle::Italic;
  return FontStyle::Normal;
}

int SizeOf(const TextGenerator::Glyph& g, int base) { return g.size > 0 ? g.size : base; }

// Request, Break and Populate all go through this clamp, so a lookup asks for the same size that
// was requested.
int ClampSize(int size) { return std::clamp(size, 1, 512); }

}  // namespace

std::vector<TextGenerator::Glyph> TextGenerator::Parse(std::string_view text,
                                                       const TextGenerationSettings& s) {
  const std::u32string u = Font::DecodeUtf8(text);
  std::vector<Tag> tags;
  if (s.richText) {
    for (size_t i = 0; i < u.size(); ++i) {
      if (u[i] != U'<') continue;
      // Room for '<', 64 body characters and '>': with i at 0 the limit is 66, so '>' may sit at
      // index 65 at the latest.
      const size_t limit = std::min(u.size(), i + kMaxTag + 2);
      size_t j = i + 1;
      while (j < limit && u[j] != U'>' && u[j] != U'<') ++j;
      // The scan also stops at another '<'. In "<<b>" the first '<' stays text and the second
      // starts a tag.
      if (j >= limit || u[j] != U'>') continue;
      Tag tag;
      tag.begin = i;
      tag.end = j + 1;
      if (ReadTag(Narrow(std::u32string_view(u).substr(i + 1, j - i - 1)), tag)) {
        tags.push_back(tag);
        i = j;
      }
    }
    // Balance: a closing tag closes the innermost open one of its kind only.
    std::vector<size_t> open;
    // Tags left unmatched are kept as text. In "<b><i>x</b></i>" the </b> meets an open <i> and
    // fails, then </i> matches, so "<b>x</b>" is shown with "x</b>" in italics.
    for (size_t k = 0; k < tags.size(); ++k) {
      if (!tags[k].close) {
        open.push_back(k);
      } else if (!open.empty() && tags[open.back()].kind == tags[k].kind) {
        tags[open.back()].matched = tags[k].matched = true;
        open.pop_back();
      }
    }
  }
  std::vector<Glyph> out;
  out.reserve(u.size());
  int bold = 0, italic = 0;
  std::vector<int> sizes;
  std::vector<Color32> colors;
  size_t next = 0;
  for (size_t i = 0; i < u.size(); ++i) {
    while (next < tags.size() && tags[next].begin < i) ++next;
    // An unmatched tag falls through, and its characters become ordinary glyphs one by one.
    if (next < tags.size() && tags[next].begin == i && tags[next].matched) {
      const Tag& t = tags[next];
      const int step = t.close ? -1 : 1;
      switch (t.kind) {
        case TagKind::Bold:
          bold += step;
          break;
        case TagKind::Italic:
          italic += step;
          break;
        // Matched pairs nest properly, so a closing tag pops the value its own opening tag pushed;
        // the colours work the same way.
        case TagKind::Size:
          if (t.close)
            sizes.pop_back();
          else
            sizes.push_back(t.size);
          break;
        case TagKind::Color:
          if (t.close)
            colors.pop_back();
          else
            colors.push_back(t.color);
          break;
      }
      // The loop's increment then lands on the first character after the tag.
      i = t.end - 1;
      continue;
    }
    Glyph g;
    g.ch = u[i];
    g.size = sizes.empty() ? 0 : sizes.back();
    g.style = StyleOf(bold, italic, s.fontStyle);
    g.has_color = !colors.empty();
    if (g.has_color) g.color = colors.back();
    out.push_back(g);
  }
  return out;
}

void TextGenerator::Request(const std::vector<Glyph>& glyphs, Font& font, int size) const {
  // Grouped by clamped size and style, so the font gets one request per pair: glyphs at 14 and 30
  // in one style make two requests.
  std::map<std::pair<int, int>, std::u32string> groups;
  for (const Glyph& g : glyphs)
    groups[{ClampSize(SizeOf(g, size)), static_cast<int>(g.style)}].push_back(g.ch);
  for (const auto& [key, chars] : groups)
    font.RequestCharacters(chars, key.first, static_cast<FontStyle>(key.second));
}

// Fills lines greedily, then measures them again in a second pass. The running width includes
// blanks, while the final width leaves out those at the line's end.
std::vector<TextGenerator::Line> TextGenerator::Break(const std::vector<Glyph>& glyphs, Font& font,
                                                      int size, float wrap_width) const {
  std::vector<Line> lines;
  Line line;
  int last_blank = -1;
  auto advance_of = [&](const Glyph& g) {
    CharacterInfo info;
    // A character the font can't supply counts as zero wide; Populate skips it without moving on,
    // which keeps both in step.
    return font.GetCharacterInfo(g.ch, info, ClampSize(SizeOf(g, size)), g.style)
               ? static_cast<float>(info.advance)
               : 0.0f;
  };
  auto close = [&](int end, int next_begin) {
    line.end = end;
    lines.push_back(line);
    line = Line();
    line.begin = next_begin;
    last_blank = -1;
  };
  const int n = static_cast<int>(glyphs.size());
  for (int i = 0; i < n; ++i) {
    const Glyph& g = glyphs[i];
    if (IsBreak(g.ch)) {
      close(i, i + 1);
      continue;
    }
    const float adv = advance_of(g);
    // A blank may overhang the width, and a line's first glyph is accepted however wide it is.
    // Without that last rule, a wrap width of 0 would close empty lines.
    if (wrap_width >= 0 && line.width + adv > wrap_width && i > line.begin && !IsBlank(g.ch)) {
      // A blank that opens the line doesn't count, since breaking there would leave an empty line.
      if (last_blank > line.begin) {
        // Break at the last blank; the characters after it open the next line.
        const int resume = last_blank + 1;
        close(last_blank, resume);
        // With advances of 10 and a wrap width of 45, "ab cd" overflows at d (50). The line closes
        // as "ab", c is counted again as 10, and d brings the new line to 20.
        for (int k = resume; k < i; ++k) line.width += advance_of(glyphs[k]);
      } else {
        close(i, i);
      }
    }
    if (IsBlank(g.ch)) last_blank = i;
    line.width += adv;
  }
  line.end = n;
  // Pushed even when empty, so "a\n" gives two lines.
  lines.push_back(line);
  // Heights, and widths without the blanks a line ends with (the running width above only
  // decides the breaks).
  for (Line& l : lines) {
    int top = 0;
    for (int k = l.begin; k < l.end; ++k) top = std::max(top, ClampSize(SizeOf(glyphs[k], size)));
    // A line without glyphs still takes the height of the base size.
    if (top == 0) top = ClampSize(size);
    l.height = font.LineHeight(top);
    l.ascent = font.Ascent(top);
    int last = l.end;
    while (last > l.begin && IsBlank(glyphs[last - 1].ch)) --last;
    l.width = 0;
    for (int k = l.begin; k < last; ++k) l.width += advance_of(glyphs[k]);
  }
  return lines;
}

// Width is tested in overflow mode too, so best fit also shrinks unwrapped lines. The small
// tolerance absorbs float rounding.
bool TextGenerator::Fits(const std::vector<Line>& lines, const TextGenerationSettings& s) const {
  float height = 0;
  for (const Line& l : lines) {
    height += l.height * s.lineSpacing;
    if (l.width > s.generationExtents.x + 0.001f) return false;
  }
  return height <= s.generationExtents.y + 0.001f;
}

bool TextGenerator::Populate(std::string_view text, const TextGenerationSettings& s) {
  // Results are cleared before any early return, so nothing of the previous text survives a
  // missing font or an empty string.
  verts_.clear();
  lines_.clear();
  size_used_ = 0;
  if (!s.font) return false;
  Font& font = *s.font;
  const std::vector<Glyph> glyphs = Parse(text, s);
  if (glyphs.empty()) return true;
  const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
  // Negative means no wrapping to Break, hence negative extents are raised to 0 when wrapping is
  // on.
  const float wrap_width = wrap ? std::max(0.0f, s.generationExtents.x) : -1;
  int size = ClampSize(s.fontSize);
  if (s.resizeTextForBestFit) {
    int lo = ClampSize(std::min(s.resizeTextMinSize, s.resizeTextMaxSize));
    int hi = ClampSize(std::max(s.resizeTextMinSize, s.resizeTextMaxSize));
    // The smallest size stands if nothing fits. The bisection takes it that a text fitting at one
    // size fits at smaller ones: for 10 to 40 it tries 25, then 33 if that fits, then 29 if 33
    // doesn't.
    size = lo;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      Request(glyphs, font, mid);
      if (Fits(Break(glyphs, font, mid, wrap_width), s)) {
        size = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
  }
  size_used_ = size;
  // Every character first, so no repack moves the uvs read below.
  Request(glyphs, font, size);
  std::vector<Line> lines = Break(glyphs, font, size, wrap_width);
  if (s.verticalOverflow == VerticalWrapMode::Truncate) {
    float height = 0;
    size_t keep = 0;
    for (; keep < lines.size(); ++keep) {
      height += lines[keep].height * s.lineSpacing;
      if (height > s.generationExtents.y + 0.001f) break;
    }
    lines.resize(keep);
  }
  // Summed after truncation, so middle and lower alignment place only the kept lines.
  float block = 0;
  for (const Line& l : lines) block += l.height * s.lineSpacing;
  const int anchor = static_cast<int>(s.textAnchor);
  // The anchor counts row by row: 5 gives column 2 and row 1, the middle right.
  const int column = std::clamp(anchor, 0, 8) % 3, row = std::clamp(anchor, 0, 8) / 3;
  const float left = -s.pivot.x * s.generationExtents.x;
  // With a centred pivot and extents of 100 by 50, left is -50 and top 25. A middle-aligned block
  // 20 high then starts at 10 and ends at -10.
  float top = (1 - s.pivot.y) * s.generationExtents.y;
  if (row == 1) top -= (s.generationExtents.y - block) * 0.5f;
  if (row == 2) top -= s.generationExtents.y - block;
  const Color32 base(s.color);
  for (const Line& l : lines) {
    float x = left;
    if (column == 1) x += (s.generationExtents.x - l.width) * 0.5f;
    if (column == 2) x += s.generationExtents.x - l.width;
    // The index counts glyphs after tag removal, not bytes of the source. The stored height loses
    // its fraction, but the step to the next line uses the full value.
    lines_.push_back({l.begin, static_cast<int>(l.height * s.lineSpacing), top, l.width});
    const float baseline = top - static_cast<float>(l.ascent);
    for (int k = l.begin; k < l.end; ++k) {
      const Glyph& g = glyphs[k];
      CharacterInfo info;
      if (!font.GetCharacterInfo(g.ch, info, ClampSize(SizeOf(g, size)), g.style)) continue;
      if (Visible(g.ch)) {
        const bool italic = g.style == FontStyle::Italic || g.style == FontStyle::BoldAndItalic;
        // Each edge shifts by its own height: a top 10 above the baseline moves 2 right, a bottom
        // 5 below it moves 1 left.
        const float slant_top = italic ? kItalicSlant * info.maxY : 0;
        const float slant_bottom = italic ? kItalicSlant * info.minY : 0;
        const float x0 = x + info.minX, x1 = x + info.maxX;
        const float y0 = baseline + info.minY, y1 = baseline + info.maxY;
        UIVertex v;
        v.color = g.has_color ? g.color : base;
        v.position = {x0 + slant_top, y1, 0};
        v.uv0 = info.uvTopLeft;
        verts_.push_back(v);
        v.position = {x1 + slant_top, y1, 0};
        v.uv0 = info.uvTopRight;
        verts_.push_back(v);
        v.position = {x1 + slant_bottom, y0, 0};
        v.uv0 = info.uvBottomRight;
        verts_.push_back(v);
        v.position = {x0 + slant_bottom, y0, 0};
        v.uv0 = info.uvBottomLeft;
        verts_.push_back(v);
      }
      // Outside the visibility test, so blanks still move the pen.
      x += static_cast<float>(info.advance);
    }
    top -= l.height * s.lineSpacing;
  }
  return true;
}

// Keeps the settings' font size even with best fit on. Without a font or glyphs there are no
// lines, which makes both preferred sizes 0.
std::vector<TextGenerator::Line> TextGenerator::Measure(std::string_view text,
                                                        const TextGenerationSettings& s,
                                                        float wrap_width) const {
  if (!s.font) return {};
  const auto glyphs = Parse(text, s);
  if (glyphs.empty()) return {};
  const int size = ClampSize(s.fontSize);
  Request(glyphs, *s.font, size);
  return Break(glyphs, *s.font, size, wrap_width);
}

float TextGenerator::GetPreferredWidth(std::string_view text, const TextGenerationSettings& s) {
  float width = 0;
  // With -1 only newlines split the text: "ab\ncde" at advances of 10 gives 30.
  for (const Line& l : Measure(text, s, -1)) width = std::max(width, l.width);
  return width;
}

float TextGenerator::GetPreferredHeight(std::string_view text, const TextGenerationSettings& s) {
  const float wrap_width =
      s.horizontalOverflow == HorizontalWrapMode::Wrap ? std::max(0.0f, s.generationExtents.x) : -1;
  float height = 0;
  for (const Line& l : Measure(text, s, wrap_width)) height += l.height * s.lineSpacing;
  return height;
}

}  // namespace orv::host
