#pragma once
// A font asset: a typeface read from its file's bytes (a bundle's font entry, or the built-in
// "Arial.ttf", which is DejaVu Sans with DejaVu Sans Bold for the bold styles), and the font
// texture its characters are packed into.
//
// Characters are requested at a size and a style (RequestCharactersInTexture); each gets a
// rectangle in the texture and character info (advance, whole-pixel bounds, four uvs) that
// GetCharacterInfo then answers. A character the font's own face lacks comes from the first face
// of the system's fallback list that has it (DejaVu Sans, then the CJK fallback of
// fonts-droid-fallback), as a phone's system font falls back; a character no face has takes the
// own face's missing glyph (a box). Every glyph, fallen back or not, is packed into this font's
// texture, and the line metrics (ascent, descent, line height) are the own face's for every line,
// whatever faces its glyphs come from; advances and bounds are those of the face that draws them.
// When the texture is full it grows and every rectangle is packed anew: the uvs change, and the
// texture-rebuilt notice goes to every listener. Italic shares the upright metrics (the text
// slants its quads); bold on a face without a bold file is synthesised.
//
// Ownership: shared; listeners are plain callbacks held until removed. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "host/math/vector2.h"
#include "host/render/material.h"
#include "host/render/texture.h"
#include "host/scene/object.h"

namespace orv::host {

class FontFace;

enum class FontStyle : int { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

struct CharacterInfo {
  int index = 0;  // the character (code point)
  int size = 0;
  FontStyle style = FontStyle::Normal;
  int advance = 0;
  int minX = 0;
  int maxX = 0;
  int minY = 0;
  int maxY = 0;
  Vector2 uvBottomLeft;
  Vector2 uvBottomRight;
  Vector2 uvTopLeft;
  Vector2 uvTopRight;

  int glyphWidth() const { return maxX - minX; }
  int glyphHeight() const { return maxY - minY; }
  int bearing() const { return minX; }
};

class Font : public Object {
 public:
  // Null, with an error logged, when the bytes are not a font file.
  static std::shared_ptr<Font> Create(std::string name, std::vector<uint8_t> file_bytes);
  // The built-in font of that file name ("Arial.ttf"), made once; null (logged) for other names
  // or when the DejaVu files are missing.
  static std::shared_ptr<Font> GetBuiltin(std::string_view name);
  ~Font() override;

  const std::vector<uint8_t>& fileBytes() const { return bytes_; }
  // The size characters are requested at when none is given.
  int fontSize() const { return 16; }
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  // "Font Material", whose "_MainTex" is the font texture.
  const std::shared_ptr<Material>& material() const { return material_; }

  int LineHeight(int size) const;
  int Ascent(int size) const;
  // Below the baseline, positive.
  int Descent(int size) const;
  int lineHeight() const { return LineHeight(fontSize()); }
  // The character is drawn with a glyph of its own: from this font's face or a fallback face.
  bool HasCharacter(char32_t ch) const;

  // The system's fallback font files, in order (the default list when never set). Setting it
  // drops the faces read so far; glyphs already packed keep the face they came from. The list is
  // read when the first font is made; a list without a face for CJK text logs that once.
  static void SetFallbackFontFiles(std::vector<std::string> paths);
  static std::vector<std::string> FallbackFontFiles();

  // Sizes below 1 take fontSize().
  void RequestCharactersInTexture(std::string_view utf8, int size = 0,
                                  FontStyle style = FontStyle::Normal);
  // The same for code points; the notice goes out once, after the whole request.
  void RequestCharacters(std::u32string_view chars, int size, FontStyle style);
  // False (info untouched) for a character not requested at that size and style.
  bool GetCharacterInfo(char32_t ch, CharacterInfo& info, int size = 0,
                        FontStyle style = FontStyle::Normal) const;
  // Renders the glyphs placed since the last call into the font texture (white, coverage in
  // alpha), so that drawing shows them where their uvs point. Layout never needs this; drawing
  // does it first.
  void UpdateGlyphBitmaps();
  // The same for every live font.
  static void UpdateAllGlyphBitmaps();
  // How many times the texture was packed anew (tests).
  int textureRebuilds() const { return rebuilds_; }

  static int AddTextureRebuiltListener(std::function<void(Font&)> listener);
  static void RemoveTextureRebuiltListener(int id);

  // Code points of UTF-8 text; a malformed sequence gives U+FFFD and resumes at the next byte.
  static std::u32string DecodeUtf8(std::string_view utf8);

  // The font files and the glyph texture.
  int64_t GetRuntimeMemorySize() const override;

 private:
  struct Entry {
    CharacterInfo info;
    // The fallback face that measured and draws the glyph; null for this font's own face.
    std::shared_ptr<FontFace> fallback;
    int x = 0, y = 0, w = 0, h = 0;  // the rectangle in the texture (pixels, from the bottom)
    bool baked = false;              // its bitmap is in the texture
  };
  using Key = std::tuple<char32_t, int, int>;

  explicit Font(std::string name);
  static std::shared_ptr<Font> Make(std::string name, std::vector<uint8_t> bytes,
                                    std::vector<uint8_t> bold_bytes);
  FontFace& FaceFor(FontStyle style) const;
  // Places a rectangle on the shelves; false when the texture is full.
  bool Place(Entry& e);
  void Repack();
  void SetUVs(Entry& e) const;
  void RequestCharacter(char32_t ch, int size, FontStyle style);

  std::vector<uint8_t> bytes_;
  std::unique_ptr<FontFace> regular_;
  std::unique_ptr<FontFace> bold_;
  std::shared_ptr<Texture2D> texture_;
  std::shared_ptr<Material> material_;
  std::map<Key, Entry> entries_;
  int tex_w_ = 256;
  int tex_h_ = 256;
  int shelf_x_ = 0;
  int shelf_y_ = 0;
  int shelf_h_ = 0;
  int rebuilds_ = 0;
  bool unbaked_ = false;
};

}  // namespace orv::host
