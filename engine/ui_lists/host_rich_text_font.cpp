/*
 * Adapts a host font to the rich text's font interface, passing requests down and copying metrics
 * back. With no font set, requests do nothing and queries return false, an empty name or null.
 */
#include "engine/ui_lists/host_rich_text_font.h"

namespace orv {

namespace {

// Casts by number, so both enums must keep the same values: 0 normal, 1 bold, 2 italic, 3 both.
host::FontStyle ToHost(USRTFontStyle style) { return static_cast<host::FontStyle>(style); }

}  // namespace

std::shared_ptr<HostRichTextFont> HostRichTextFont::Builtin(std::string_view name) {
  auto font = host::Font::GetBuiltin(name);
  return font ? std::make_shared<HostRichTextFont>(std::move(font)) : nullptr;
}

void HostRichTextFont::RequestCharacters(std::u32string_view chars, int size, USRTFontStyle style) {
  if (font_) font_->RequestCharacters(chars, size, ToHost(style));
}

bool HostRichTextFont::GetCharacterInfo(char32_t ch, USRTGlyph& glyph, int size,
                                        USRTFontStyle style) const {
  // Read into a local first, so a failed lookup leaves the caller's `glyph` as it was.
  host::CharacterInfo info;
  if (!font_ || !font_->GetCharacterInfo(ch, info, size, ToHost(style))) return false;
  glyph.advance = static_cast<float>(info.advance);
  glyph.minX = info.minX;
  glyph.maxX = info.maxX;
  glyph.minY = info.minY;
  glyph.maxY = info.maxY;
  glyph.uvTopLeft = info.uvTopLeft;
  glyph.uvTopRight = info.uvTopRight;
  glyph.uvBottomRight = info.uvBottomRight;
  glyph.uvBottomLeft = info.uvBottomLeft;
  return true;
}

std::string HostRichTextFont::name() const { return font_ ? font_->name() : std::string(); }

std::shared_ptr<host::Material> HostRichTextFont::material() const {
  return font_ ? font_->material() : nullptr;
}

}  // namespace orv
