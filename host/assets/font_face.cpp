/*
 * Turns a font file's bytes into glyph metrics, line metrics and coverage bitmaps, through one
 * FreeType library shared by every face. FromBytes opens a face and sizes it once as a test. A
 * face has one current size and one glyph slot, so Measure and Render both set the size, load the
 * glyph and finish with the slot before another load replaces it. Render repeats Measure's steps,
 * so the bounds measured for a character and size fit the bitmap drawn for them.
 */
#include "host/assets/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_BITMAP_H

#include <algorithm>

namespace orv::host {
namespace {

// One library for the process (main thread only), never released.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

// FreeType positions here count 64 units to the pixel. For 100 units (about 1.56 pixels) Pixels
// gives 132 >> 6 = 2, Floor gives 1 and Ceil gives 163 >> 6 = 2. The shift rounds downwards for
// negatives too, so Floor(-10) is -1.
int Pixels(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }
int Floor(FT_Pos v) { return static_cast<int>(v >> 6); }
int Ceil(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }

}  // namespace

struct FontFace::Impl {
  // FreeType reads from this buffer without copying it, so it must not change or be freed while
  // the face is open.
  std::vector<uint8_t> bytes;
  FT_Face face = nullptr;
  bool bold = false;
  // Zero until the first successful SetSize; clamped sizes start at 1, so that first call cannot
  // take the shortcut.
  int size = 0;
};

FontFace::FontFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

FontFace::~FontFace() {
  // The body runs before impl_ is destroyed, so the face closes while its bytes still exist.
  if (impl_->face) FT_Done_Face(impl_->face);
}

std::unique_ptr<FontFace> FontFace::FromBytes(std::vector<uint8_t> bytes, bool synthesize_bold,
                                              std::string* error) {
  auto fail = [&](const char* why) -> std::unique_ptr<FontFace> {
    if (error) *error = why;
    return nullptr;
  };
  FT_Library lib = Library();
  if (!lib) return fail("the font library did not start");
  if (bytes.empty()) return fail("no bytes");
  auto impl = std::make_unique<Impl>();
  impl->bytes = std::move(bytes);
  impl->bold = synthesize_bold;
  if (FT_New_Memory_Face(lib, impl->bytes.data(), static_cast<FT_Long>(impl->bytes.size()), 0,
                         &impl->face) != 0)
    return fail("not a font file");
  // From here on the wrapper owns the open face, and the failing returns below close it through
  // the destructor.
  std::unique_ptr<FontFace> face(new FontFace(std::move(impl)));
  if (!FT_IS_SCALABLE(face->impl_->face)) return fail("not a scalable font");
  if (!face->SetSize(16)) return fail("the face cannot be sized");
  return face;
}

bool FontFace::SetSize(int size) {
  size = std::clamp(size, 1, kMaxSize);
  if (size == impl_->size) return true;
  if (FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(size)) != 0) return false;
  impl_->size = size;
  return true;
}

GlyphMetrics FontFace::Measure(char32_t ch, int size) {
  GlyphMetrics m;
  if (!SetSize(size)) return m;
  FT_Face face = impl_->face;
  const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(ch));
  m.found = index != 0;
  // Index 0 is the face's missing glyph.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0) return m;
  FT_GlyphSlot slot = face->glyph;
  // Thickening comes before the advance and box are read, so both include it. Render must thicken
  // as well, or its bitmap would not match these bounds.
  if (impl_->bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Embolden(slot);
  m.advance = Pixels(slot->advance.x);
  // A glyph without points, such as a space, keeps its advance and all-zero bounds.
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) {
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // Edges round outwards so that partly covered pixels stay inside: xMin 70 and xMax 130 become
    // 1 and 3.
    m.minX = Floor(box.xMin);
    m.maxX = Ceil(box.xMax);
    m.minY = Floor(box.yMin);
    m.maxY = Ceil(box.yMax);
  }
  return m;
}

bool FontFace::Render(char32_t ch, int size, int min_x, int min_y, int w, int h, uint8_t* out,
                      int pitch) {
  if (w <= 0 || h <= 0 || !SetSize(size)) return false;
  FT_Face face = impl_->face;
  const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(ch));
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) return false;
  if (impl_->bold) FT_GlyphSlot_Embolden(slot);
  // Moves the box's corner to the origin, where the bitmap starts; a min_x of -2 shifts the
  // outline right by 128 units.
  FT_Outline_Translate(&slot->outline, -static_cast<FT_Pos>(min_x) * 64,
                       -static_cast<FT_Pos>(min_y) * 64);
  FT_Bitmap target;
  FT_Bitmap_Init(&target);
  target.rows = static_cast<unsigned>(h);
  target.width = static_cast<unsigned>(w);
  target.pitch = pitch;
  target.buffer = out;
  target.num_grays = 256;
  target.pixel_mode = FT_PIXEL_MODE_GRAY;
  return FT_Outline_Get_Bitmap(Library(), &slot->outline, &target) == 0;
}

LineMetrics FontFace::Line(int size) {
  LineMetrics l;
  if (!SetSize(size)) return l;
  const FT_Size_Metrics& sm = impl_->face->size->metrics;
  l.ascent = Pixels(sm.ascender);
  // FreeType gives the descender as negative below the baseline: -250 units round to -4, returned
  // as 4.
  l.descent = -Pixels(sm.descender);
  l.lineHeight = std::max(1, Pixels(sm.height));
  return l;
}

bool FontFace::HasGlyph(char32_t ch) const {
  return FT_Get_Char_Index(impl_->face, static_cast<FT_ULong>(ch)) != 0;
}

std::string FontFace::familyName() const {
  return impl_->face->family_name ? impl_->face->family_name : "";
}

}  // namespace orv::host
