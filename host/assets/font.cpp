/*
 * Packs the glyphs a font is asked for into one texture and manages the fallback faces that all
 * fonts share. A request measures a glyph, gives it a rectangle and stores its texture
 * coordinates; the pixels are drawn later, by UpdateGlyphBitmaps. When there is no room, Repack
 * enlarges the texture and places the glyphs again, so coordinates read earlier go stale and
 * RequestCharacters tells the listeners. GetCharacterInfo finds a glyph only after a request for
 * the same character, size and style.
 */
#include "host/assets/font.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "host/assets/font_face.h"
#include "host/log/host_log.h"

#ifndef ORV_FONT_FILE
#define ORV_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif
// The CJK fallback face, from Debian's fonts-droid-fallback (the full face, else the smaller one).
#ifndef ORV_CJK_FONT_FILE
#define ORV_CJK_FONT_FILE "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"
#endif
#ifndef ORV_CJK_FONT_FILE_SMALL
#define ORV_CJK_FONT_FILE_SMALL "/usr/share/fonts-droid-fallback/truetype/DroidSansFallback.ttf"
#endif

namespace orv::host {
namespace {

// One free pixel to the right of and above each glyph, so that filtered sampling at an edge does
// not pick up the neighbour.
constexpr int kPadding = 1;
constexpr int kMaxTexture = 8192;
// A broken face can claim any box for a glyph; its rectangle in the texture is kept to this.
constexpr int kMaxGlyph = 2048;

// Ids count up from 1 and are not reused after a removal, so an old id cannot remove a newer
// listener.
struct Listeners {
  int next = 1;
  std::vector<std::pair<int, std::function<void(Font&)>>> list;
};

Listeners& L() {
  // Allocated once and never deleted, so that code running during static destruction can still use
  // it.
  static auto* l = new Listeners();
  return *l;
}

// An empty file counts as unreadable, like a missing one.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !out.empty();
}

// "a/Sans.ttf" becomes "a/Sans-Bold.ttf". A path without ".ttf" comes back unchanged, which
// FallbackFace::Bold takes to mean that there is no bold file.
std::string BoldPathOf(const std::string& regular) {
  const auto dot = regular.rfind(".ttf");
  return dot == std::string::npos ? regular : regular.substr(0, dot) + "-Bold.ttf";
}

// The fonts made so far, for UpdateAllGlyphBitmaps.
std::vector<std::weak_ptr<Font>>& LiveFonts() {
  // Weak pointers, so the list keeps no font alive; Make drops the expired ones when it adds a
  // font.
  static auto* fonts = new std::vector<std::weak_ptr<Font>>();
  return *fonts;
}

bool IsBold(FontStyle s) { return s == FontStyle::Bold || s == FontStyle::BoldAndItalic; }

// One face of the system's fallback list. Its bold face is read from the face's bold file when
// there is one, else synthesised, and only when a bold glyph first falls back to it.
struct FallbackFace {
  std::string path;
  // Kept after the regular face is made, because a synthesised bold face is built from the same
  // bytes.
  std::vector<uint8_t> bytes;
  std::shared_ptr<FontFace> regular;
  std::shared_ptr<FontFace> bold;
  bool bold_tried = false;

  const std::shared_ptr<FontFace>& Bold() {
    if (bold_tried) return bold ? bold : regular;
    // Set before the attempt, so a face whose bold fails to load is not read again for each glyph;
    // the regular face then stands in.
    bold_tried = true;
    std::vector<uint8_t> bold_bytes;
    std::string error;
    const std::string bold_path = BoldPathOf(path);
    if (bold_path != path && ReadFile(bold_path, bold_bytes))
      bold = FontFace::FromBytes(std::move(bold_bytes), false, &error);
    if (!bold) bold = FontFace::FromBytes(bytes, true, &error);
    return bold ? bold : regular;
  }
};

struct Fallbacks {
  std::vector<std::string> paths;
  // Tells a list that was set to be empty, which means no fallbacks, from one that was never set,
  // which means the default files.
  bool paths_set = false;
  bool loaded = false;
  std::vector<FallbackFace> faces;
};

Fallbacks& FB() {
  static auto* fb = new Fallbacks();
  return *fb;
}

std::vector<std::string> DefaultFallbackFiles() {
  std::vector<std::string> paths{ORV_FONT_FILE};
  std::error_code ec;
  // With the error code this overload reports failure as false instead of throwing, and the
  // smaller face is then chosen.
  if (std::filesystem::exists(ORV_CJK_FONT_FILE, ec))
    paths.emplace_back(ORV_CJK_FONT_FILE);
  else
    paths.emplace_back(ORV_CJK_FONT_FILE_SMALL);
  return paths;
}

// Reads the list's faces once. A file that cannot be read is skipped with its reason; when no
// face of the list has a CJK glyph, one line says that such text shows as boxes.
void LoadFallbacks() {
  Fallbacks& fb = FB();
  if (fb.loaded) return;
  // Set first, so that files that fail are tried and logged once for each list, not at every
  // lookup.
  fb.loaded = true;
  if (!fb.paths_set) fb.paths = DefaultFallbackFiles();
  bool cjk = false;
  for (const std::string& path : fb.paths) {
    FallbackFace face;
    face.path = path;
    if (!ReadFile(path, face.bytes)) {
      HostLog::LogWarning("Font: the fallback font " + path + " cannot be read; skipped");
      continue;
    }
    std::string error;
    face.regular = FontFace::FromBytes(face.bytes, false, &error);
    if (!face.regular) {
      HostLog::LogWarning("Font: the fallback font " + path + ": " + error + "; skipped");
      continue;
    }
    // One common Chinese character stands for the whole CJK range in this check.
    cjk = cjk || face.regular->HasGlyph(U'\u4E2D');
    fb.faces.push_back(std::move(face));
  }
  if (!cjk)
    HostLog::LogWarning(
        "Font: no fallback font has CJK glyphs (install fonts-droid-fallback); Chinese, Japanese "
        "and Korean characters show as boxes");
}

// The first fallback face with a glyph of its own for the character, in the style's weight.
std::shared_ptr<FontFace> FallbackFor(char32_t ch, bool bold) {
  LoadFallbacks();
  // The order of the list is the order of preference: the first face that has the character wins.
  for (FallbackFace& face : FB().faces)
    if (face.regular->HasGlyph(ch)) return bold ? face.Bold() : face.regular;
  return nullptr;
}

}  // namespace

void Font::SetFallbackFontFiles(std::vector<std::string> paths) {
  Fallbacks& fb = FB();
  fb.paths = std::move(paths);
  fb.paths_set = true;
  // The new list is read at its next use. Glyphs already requested keep their old face, which
  // their entry shares, and are not measured again.
  fb.loaded = false;
  fb.faces.clear();
}

std::vector<std::string> Font::FallbackFontFiles() {
  const Fallbacks& fb = FB();
  return fb.paths_set ? fb.paths : DefaultFallbackFiles();
}

Font::Font(std::string name) : Object(std::move(name)) {}

Font::~Font() = default;

std::shared_ptr<Font> Font::Create(std::string name, std::vector<uint8_t> file_bytes) {
  return Make(std::move(name), std::move(file_bytes), {});
}

// Needs both faces, since FaceFor dereferences them unchecked. The bold one comes from its own
// file's bytes if they make a face, else it is synthesised from the regular bytes; no font is made
// if that fails too.
std::shared_ptr<Font> Font::Make(std::string name, std::vector<uint8_t> bytes,
                                 std::vector<uint8_t> bold_bytes) {
  std::string error;
  auto regular = FontFace::FromBytes(bytes, false, &error);
  if (!regular) {
    HostLog::LogError("Font '" + name + "': " + error + "; no font made");
    return nullptr;
  }
  std::unique_ptr<FontFace> bold;
  if (!bold_bytes.empty()) bold = FontFace::FromBytes(std::move(bold_bytes), false, &error);
  if (!bold) bold = FontFace::FromBytes(bytes, true, &error);
  if (!bold) {
    HostLog::LogError("Font '" + name + "': " + error + "; no font made");
    return nullptr;
  }
  LoadFallbacks();
  std::shared_ptr<Font> f(new Font(name));
  f->bytes_ = std::move(bytes);
  f->regular_ = std::move(regular);
  f->bold_ = std::move(bold);
  f->texture_ =
      Texture2D::Create(f->tex_w_, f->tex_h_, TextureFormat::Alpha8, false, "Font Texture");
  f->material_ = Material::Create(Material::defaultUIMaterial()->shader(), "Font Material");
  f->material_->SetTexture("_MainTex", f->texture_);
  auto& live = LiveFonts();
  std::erase_if(live, [](const std::weak_ptr<Font>& w) { return w.expired(); });
  live.push_back(f);
  return f;
}

std::shared_ptr<Font> Font::GetBuiltin(std::string_view name) {
  if (name != "Arial.ttf") {
    HostLog::LogError("Font: no built-in font is named '" + std::string(name) + "'");
    return nullptr;
  }
  static auto* builtin = new std::shared_ptr<Font>();
  // Callers share one font. If it was destroyed, or making it failed, the next call tries again.
  if (*builtin && !(*builtin)->destroyed()) return *builtin;
  std::vector<uint8_t> regular, bold;
  const std::string path = ORV_FONT_FILE;
  if (!ReadFile(path, regular)) {
    HostLog::LogError("Font: the built-in font file " + path + " cannot be read");
    return nullptr;
  }
  // The result may be ignored: without a bold file `bold` stays empty and Make synthesises the
  // face.
  ReadFile(BoldPathOf(path), bold);
  *builtin = Make(std::string(name), std::move(regular), std::move(bold));
  return *builtin;
}

// Italic has no face of its own: it gets the regular one, and BoldAndItalic gets the bold one. The
// style is still part of the key, so each has its own entry.
FontFace& Font::FaceFor(FontStyle style) const { return IsBold(style) ? *bold_ : *regular_; }

// A size below 1 means the font's own size. The regular face decides, so bold or fallback glyphs
// do not change the line height; Ascent and Descent work the same way.
int Font::LineHeight(int size) const {
  return regular_->Line(size < 1 ? fontSize() : size).lineHeight;
}

int Font::Ascent(int size) const { return regular_->Line(size < 1 ? fontSize() : size).ascent; }

int Font::Descent(int size) const {
  return regular_->Line(size < 1 ? fontSize() : size).descent;
}

bool Font::HasCharacter(char32_t ch) const {
  return regular_->HasGlyph(ch) || FallbackFor(ch, false) != nullptr;
}

void Font::RequestCharactersInTexture(std::string_view utf8, int size, FontStyle style) {
  RequestCharacters(DecodeUtf8(utf8), size, style);
}

void Font::RequestCharacters(std::u32string_view chars, int size, FontStyle style) {
  // Comparing the count tells the listeners at most once per request, and after the last character
  // is placed, when the coordinates are settled.
  const int before = rebuilds_;
  for (char32_t ch : chars) RequestCharacter(ch, size, style);
  if (rebuilds_ == before) return;
  // Copied: a listener may add or remove listeners.
  const auto listeners = L().list;
  for (const auto& [id, fn] : listeners) fn(*this);
}

void Font::RequestCharacter(char32_t ch, int size, FontStyle style) {
  // GetCharacterInfo must normalise the size in the same way, or its key would miss the entry:
  // with a font size of 16, sizes 0 and 16 share one.
  size = std::clamp(size < 1 ? fontSize() : size, 1, FontFace::kMaxSize);
  const Key key{ch, size, static_cast<int>(style)};
  if (entries_.contains(key)) return;
  Entry e;
  FontFace* face = &FaceFor(style);
  // Control characters keep the own face's answer; every other character the own face lacks
  // comes from the fallback list when a face there has it.
  if (ch >= 0x20 && !face->HasGlyph(ch)) {
    e.fallback = FallbackFor(ch, IsBold(style));
    if (e.fallback) face = e.fallback.get();
  }
  const GlyphMetrics m = face->Measure(ch, size);
  e.info.index = static_cast<int>(ch);
  e.info.size = size;
  e.info.style = style;
  e.info.advance = m.advance;
  e.info.minX = m.minX;
  e.info.maxX = m.maxX;
  e.info.minY = m.minY;
  e.info.maxY = m.maxY;
  // An inverted box becomes 0 wide, and minX -1 with maxX 9 gives 10. The metrics in `info` keep
  // the face's own values, even where the rectangle is cut.
  e.w = std::clamp(m.maxX - m.minX, 0, kMaxGlyph);
  e.h = std::clamp(m.maxY - m.minY, 0, kMaxGlyph);
  // The entry is stored before it is placed, so that Repack includes it. The reference stays good
  // there, because Repack neither adds nor removes entries.
  auto& placed = entries_.emplace(key, e).first->second;
  unbaked_ = true;
  if (!Place(placed)) Repack();
  SetUVs(placed);
}

// Fills shelves from left to right, each as high as its tallest glyph, and stacks them upwards. In
// a texture 256 wide with shelf_x_ at 250, a glyph 10 wide needs 11, and 261 is too much, so it
// opens a new shelf at x 0. A failed call may already have opened that shelf.
bool Font::Place(Entry& e) {
  const int w = e.w + kPadding;
  const int h = e.h + kPadding;
  // Without this check a glyph wider than the texture would open a new shelf and still run over
  // its edge.
  if (w > tex_w_ || h > tex_h_) return false;
  if (shelf_x_ + w > tex_w_) {
    shelf_y_ += shelf_h_;
    shelf_x_ = 0;
    shelf_h_ = 0;
  }
  if (shelf_y_ + h > tex_h_) return false;
  e.x = shelf_x_;
  e.y = shelf_y_;
  shelf_x_ += w;
  shelf_h_ = std::max(shelf_h_, h);
  return true;
}

// Grows the texture until all the glyphs fit, placing them from scratch after each step.
// Rectangles may move, so whatever was built from the old coordinates must be rebuilt.
void Font::Repack() {
  std::vector<Entry*> order;
  order.reserve(entries_.size());
  for (auto& [key, e] : entries_) order.push_back(&e);
  // Tallest first packs the shelves tightly.
  std::stable_sort(order.begin(), order.end(),
                   [](const Entry* a, const Entry* b) { return a->h > b->h; });
  for (;;) {
    // Width and height double in turn: 256x256 becomes 512x256, then 512x512. At the limit neither
    // grows, but placing the tallest first may still make everything fit.
    if (tex_w_ <= tex_h_ && tex_w_ < kMaxTexture)
      tex_w_ *= 2;
    else if (tex_h_ < kMaxTexture)
      tex_h_ *= 2;
    shelf_x_ = shelf_y_ = shelf_h_ = 0;
    bool fits = true;
    for (Entry* e : order) {
      if (!Place(*e)) {
        fits = false;
        break;
      }
    }
    if (fits) break;
    if (tex_w_ >= kMaxTexture && tex_h_ >= kMaxTexture) {
      // The largest texture is full: the glyphs that do not fit get an empty rectangle (their
      // metrics stay) rather than the texture growing without end.
      HostLog::LogError("Font '" + name() + "': the font texture is full");
      shelf_x_ = shelf_y_ = shelf_h_ = 0;
      // This pass goes on after a glyph that does not fit, so shorter ones behind it can still
      // find room.
      for (Entry* e : order) {
        if (!Place(*e)) e->x = e->y = e->w = e->h = 0;
      }
      break;
    }
  }
  texture_->SetPixels(tex_w_, tex_h_, {});
  // Both the positions and the size they are divided by have changed, so the coordinates are
  // computed anew and each glyph is marked to be drawn again.
  for (auto& [key, e] : entries_) {
    SetUVs(e);
    e.baked = false;
  }
  unbaked_ = true;
  // RequestCharacters sees a rebuild by this count.
  ++rebuilds_;
}

// The padding is left out: a glyph at x 64 and 32 wide in a texture 256 wide spans 0.25 to 0.375.
// y counts from the bottom.
void Font::SetUVs(Entry& e) const {
  const float x0 = static_cast<float>(e.x) / tex_w_;
  const float x1 = static_cast<float>(e.x + e.w) / tex_w_;
  const float y0 = static_cast<float>(e.y) / tex_h_;
  const float y1 = static_cast<float>(e.y + e.h) / tex_h_;
  e.info.uvBottomLeft = {x0, y0};
  e.info.uvBottomRight = {x1, y0};
  e.info.uvTopLeft = {x0, y1};
  e.info.uvTopRight = {x1, y1};
}

// Draws the glyphs requested since the last call and uploads the texture once for all of them;
// without new glyphs it returns at once.
void Font::UpdateGlyphBitmaps() {
  if (!unbaked_) return;
  unbaked_ = false;
  const size_t size = static_cast<size_t>(tex_w_) * tex_h_ * 4;
  std::vector<uint8_t> rgba = texture_->pixels();
  if (rgba.size() != size) {
    // The pixels do not match the current size, so they start as transparent white. Drawing
    // changes the alpha alone, so the colour stays white.
    rgba.assign(size, 255);
    for (size_t i = 3; i < size; i += 4) rgba[i] = 0;
  }
  std::vector<uint8_t> coverage;
  for (auto& [key, e] : entries_) {
    if (e.baked) continue;
    // Marked before drawing, so that an empty glyph or one that fails to render is not tried again
    // until the next Repack.
    e.baked = true;
    if (e.w <= 0 || e.h <= 0) continue;
    coverage.assign(static_cast<size_t>(e.w) * e.h, 0);
    const auto& [ch, px, style] = key;
    // Must be the face that measured the glyph in RequestCharacter, or the drawing would not match
    // its box.
    FontFace& face = e.fallback ? *e.fallback : FaceFor(static_cast<FontStyle>(style));
    if (!face.Render(ch, px, e.info.minX, e.info.minY, e.w, e.h, coverage.data(), e.w))
      continue;
    // The rectangle counts from the bottom; texture rows are stored from the top.
    for (int r = 0; r < e.h; ++r) {
      // With a texture 256 high, a glyph at y 0 that is 10 high fills rows 246 to 255, its top row
      // first.
      const size_t row = static_cast<size_t>(tex_h_ - e.y - e.h + r);
      for (int c = 0; c < e.w; ++c)
        rgba[(row * tex_w_ + e.x + c) * 4 + 3] = coverage[static_cast<size_t>(r) * e.w + c];
    }
  }
  texture_->SetPixels(tex_w_, tex_h_, std::move(rgba));
}

void Font::UpdateAllGlyphBitmaps() {
  for (const auto& weak : LiveFonts())
    if (auto f = weak.lock(); f && !f->destroyed()) f->UpdateGlyphBitmaps();
}

// A pure lookup: for a glyph not yet requested it returns false and leaves `info` alone. The
// coordinates hold until the next rebuild.
bool Font::GetCharacterInfo(char32_t ch, CharacterInfo& info, int size, FontStyle style) const {
  size = std::clamp(size < 1 ? fontSize() : size, 1, FontFace::kMaxSize);
  auto it = entries_.find(Key{ch, size, static_cast<int>(style)});
  if (it == entries_.end()) return false;
  info = it->second.info;
  return true;
}

int Font::AddTextureRebuiltListener(std::function<void(Font&)> listener) {
  const int id = L().next++;
  L().list.emplace_back(id, std::move(listener));
  return id;
}

void Font::RemoveTextureRebuiltListener(int id) {
  std::erase_if(L().list, [id](const auto& entry) { return entry.first == id; });
}

// Decodes strictly and never fails: a byte that starts no valid sequence becomes U+FFFD and
// decoding resumes at the next byte. E4 B8 AD gives 4, 38 and 2D in hex, which join to U+4E2D.
std::u32string Font::DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, cp = b & 0x07;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The last continuation byte must lie inside the string, so a sequence cut off at the end is
    // refused before it is read.
    bool ok = i + static_cast<size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // The smallest code point that needs this many continuation bytes. It refuses overlong forms:
    // C0 80 decodes to 0, below 0x80.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      // Skips the first byte alone, so a valid character right after a broken start is kept: E4 41
      // gives U+FFFD and then "A".
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// An estimate: the regular file's bytes as reserved, plus one Entry a glyph, without the keys or
// the container's own overhead.
int64_t Font::GetRuntimeMemorySize() const {
  // The glyph texture is an object of its own and counts as a texture; the bold face's file
  // is left out.
  return Object::GetRuntimeMemorySize() +
         static_cast<int64_t>(bytes_.capacity() + entries_.size() * sizeof(Entry));
}

}  // namespace orv::host
