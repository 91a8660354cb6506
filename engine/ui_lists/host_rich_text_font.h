#pragma once
// The rich text's font seam over a host font (FreeType, the built-in DejaVu faces or a bundle's
// font): requests go into the host font's texture at the asked size and style, and its character
// info answers the metrics. The host font is shared, not owned alone. Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "engine/ui_lists/rich_text_font.h"
#include "host/assets/font.h"

namespace orv {

class HostRichTextFont : public RichTextFont {
 public:
  explicit HostRichTextFont(std::shared_ptr<host::Font> font) : font_(std::move(font)) {}
  // Over the built-in font of that name ("Arial.ttf"); null when it cannot be made.
  static std::shared_ptr<HostRichTextFont> Builtin(std::string_view name = "Arial.ttf");

  void RequestCharacters(std::u32string_view chars, int size, USRTFontStyle style) override;
  bool GetCharacterInfo(char32_t ch, USRTGlyph& glyph, int size,
                        USRTFontStyle style) const override;
  std::string name() const override;
  std::shared_ptr<host::Material> material() const override;
  bool IsHostFont(const host::Font& font) const override { return font_.get() == &font; }
  const std::shared_ptr<host::Font>& hostFont() const { return font_; }

 private:
  std::shared_ptr<host::Font> font_;
};

}  // namespace orv
