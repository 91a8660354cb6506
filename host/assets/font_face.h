#pragma once
// One typeface read by FreeType from a font file's bytes: glyph metrics at a pixel size and the
// line metrics of a size. The only owner of FreeType in the host; fonts (Font) measure through
// it. Bold can be synthesised (outlines thickened, advances widened) for faces that have no bold
// file of their own.
//
// Ownership: a face keeps its own copy of the bytes (FreeType reads them for the face's life);
// not copyable. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orv::host {

struct GlyphMetrics {
  int advance = 0;
  int minX = 0;
  int maxX = 0;
  int minY = 0;
  int maxY = 0;
  // The face has a glyph of its own for the character (else these are the missing glyph's).
  bool found = false;
};

struct LineMetrics {
  int ascent = 0;
  int descent = 0;  // below the baseline, positive
  int lineHeight = 0;
};

class FontFace {
 public:
  // Null (with the reason in `error`) when FreeType cannot read the bytes as a scalable face.
  static std::unique_ptr<FontFace> FromBytes(std::vector<uint8_t> bytes, bool synthesize_bold,
                                             std::string* error);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // Sizes are whole pixels, 1 to kMaxSize (others are clamped).
  GlyphMetrics Measure(char32_t ch, int size);
  LineMetrics Line(int size);
  // Renders the glyph's coverage (0..255) into a w x h box whose bottom-left corner is the pixel
  // (min_x, min_y) of the glyph's own space (its Measure bounds), rows from the top, `pitch`
  // bytes apart. False when the glyph has no outline to render.
  bool Render(char32_t ch, int size, int min_x, int min_y, int w, int h, uint8_t* out, int pitch);
  bool HasGlyph(char32_t ch) const;
  std::string familyName() const;

  static constexpr int kMaxSize = 512;

 private:
  struct Impl;
  explicit FontFace(std::unique_ptr<Impl> impl);
  bool SetSize(int size);
  std::unique_ptr<Impl> impl_;
};

}  // namespace orv::host
