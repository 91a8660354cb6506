#pragma once
// A graphic that shows text in a font (TextGenerator does the layout): size, style, nine
// alignments, wrap or overflow across, truncate or overflow down, line spacing, rich tags and best
// fit between a minimum and a maximum size. Its mesh is one quad per visible character, uv0 from
// the glyph's place in the font texture, which is its main texture. A rebuilt font texture
// dirties every text that shows that font. Also a layout element: preferred width is the text
// unwrapped, preferred height the text wrapped at the rect's width. Main thread only.

#include <memory>
#include <string>

#include "host/assets/font.h"
#include "host/ui/layout_interfaces.h"
#include "host/ui/maskable_graphic.h"
#include "host/ui/text_generator.h"

namespace orv::host {

class Text : public MaskableGraphic, public ILayoutElement {
 public:
  Text() = default;
  Text(const Text& other);
  ~Text() override;

  const std::shared_ptr<Font>& font() const { return font_; }
  void SetFont(std::shared_ptr<Font> font);
  const std::string& text() const { return text_; }
  void SetText(std::string text);
  int fontSize() const { return font_size_; }
  void SetFontSize(int size);
  FontStyle fontStyle() const { return font_style_; }
  void SetFontStyle(FontStyle style);
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor anchor);
  HorizontalWrapMode horizontalOverflow() const { return horizontal_; }
  void SetHorizontalOverflow(HorizontalWrapMode mode);
  VerticalWrapMode verticalOverflow() const { return vertical_; }
  void SetVerticalOverflow(VerticalWrapMode mode);
  float lineSpacing() const { return line_spacing_; }
  void SetLineSpacing(float spacing);
  bool supportRichText() const { return rich_text_; }
  void SetSupportRichText(bool on);
  bool resizeTextForBestFit() const { return best_fit_; }
  void SetResizeTextForBestFit(bool on);
  int resizeTextMinSize() const { return min_size_; }
  void SetResizeTextMinSize(int size);
  int resizeTextMaxSize() const { return max_size_; }
  void SetResizeTextMaxSize(int size);

  // The generator of the last mesh (lines, visible characters, the size best fit chose).
  const TextGenerator& cachedTextGenerator() const { return generator_; }
  TextGenerationSettings GetGenerationSettings(const Vector2& extents) const;

  std::shared_ptr<Texture2D> mainTexture() const override;
  void OnPopulateMesh(VertexHelper& vh) override;

  float minWidth() const override { return 0; }
  float preferredWidth() const override;
  float flexibleWidth() const override { return -1; }
  float minHeight() const override { return 0; }
  float preferredHeight() const override;
  float flexibleHeight() const override { return -1; }
  int layoutPriority() const override { return 0; }

  void OnEnable() override;
  void OnDisable() override;
  void ReadTemplate(TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Text>(*this); }

 private:
  void FontTextureChanged(const Font& font);
  void Changed();

  std::shared_ptr<Font> font_;
  std::string text_;
  int font_size_ = 14;
  FontStyle font_style_ = FontStyle::Normal;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontal_ = HorizontalWrapMode::Wrap;
  VerticalWrapMode vertical_ = VerticalWrapMode::Truncate;
  float line_spacing_ = 1;
  bool rich_text_ = true;
  bool best_fit_ = false;
  int min_size_ = 10;
  int max_size_ = 40;
  TextGenerator generator_;
  // Preferred sizes are measured with a generator of their own (the mesh's stays as it is).
  mutable TextGenerator layout_generator_;
  int listener_ = 0;
};

}  // namespace orv::host
