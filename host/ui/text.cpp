/*
 * Holds the settings of a text graphic and feeds them to two generators: one fills the mesh, the
 * other measures preferred sizes. A setter that sees a real change marks what depends on it dirty,
 * and the quads are made later in OnPopulateMesh. While enabled, the text also listens for rebuilt
 * font textures, because its quads carry uvs into that texture.
 */
#include "host/ui/text.h"

#include <algorithm>

#include "host/ui/rect_transform.h"
#include "host/ui/vertex_helper.h"

namespace orv::host {

// The listener id and both generators keep their defaults: a copied id would let the copy's
// destructor remove the original's registration. The copy registers in its own OnEnable.
Text::Text(const Text& other) : MaskableGraphic(other) {
  font_ = other.font_;
  text_ = other.text_;
  font_size_ = other.font_size_;
  font_style_ = other.font_style_;
  alignment_ = other.alignment_;
  horizontal_ = other.horizontal_;
  vertical_ = other.vertical_;
  line_spacing_ = other.line_spacing_;
  rich_text_ = other.rich_text_;
  best_fit_ = other.best_fit_;
  min_size_ = other.min_size_;
  max_size_ = other.max_size_;
}

Text::~Text() {
  if (listener_) Font::RemoveTextureRebuiltListener(listener_);
}

void Text::Changed() {
  SetVerticesDirty();
  SetLayoutDirty();
}

void Text::SetFont(std::shared_ptr<Font> font) {
  if (font == font_) return;
  font_ = std::move(font);
  // Goes further than Changed, since the main texture comes from the font too.
  SetAllDirty();
}

void Text::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Changed();
}

void Text::SetFontSize(int size) {
  if (size == font_size_) return;
  font_size_ = size;
  Changed();
}

void Text::SetFontStyle(FontStyle style) {
  if (style == font_style_) return;
  font_style_ = style;
  Changed();
}

void Text::SetAlignment(TextAnchor anchor) {
  if (anchor == alignment_) return;
  alignment_ = anchor;
  // Line breaks and preferred sizes don't depend on the anchor, so the layout stays valid.
  SetVerticesDirty();
}

void Text::SetHorizontalOverflow(HorizontalWrapMode mode) {
  if (mode == horizontal_) return;
  horizontal_ = mode;
  Changed();
}

void Text::SetVerticalOverflow(VerticalWrapMode mode) {
  if (mode == vertical_) return;
  vertical_ = mode;
  Changed();
}

void Text::SetLineSpacing(float spacing) {
  if (spacing == line_spacing_) return;
  line_spacing_ = spacing;
  Changed();
}

void Text::SetSupportRichText(bool on) {
  if (on == rich_text_) return;
  rich_text_ = on;
  Changed();
}

void Text::SetResizeTextForBestFit(bool on) {
  if (on == best_fit_) return;
  best_fit_ = on;
  Changed();
}

void Text::SetResizeTextMinSize(int size) {
  if (size == min_size_) return;
  min_size_ = size;
  Changed();
}

void Text::SetResizeTextMaxSize(int size) {
  if (size == max_size_) return;
  max_size_ = size;
  Changed();
}

TextGenerationSettings Text::GetGenerationSettings(const Vector2& extents) const {
  TextGenerationSettings s;
  s.font = font_;
  s.color = color();
  s.fontSize = font_size_;
  s.lineSpacing = line_spacing_;
  s.richText = rich_text_;
  s.fontStyle = font_style_;
  s.textAnchor = alignment_;
  s.resizeTextForBestFit = best_fit_;
  s.resizeTextMinSize = min_size_;
  s.resizeTextMaxSize = max_size_;
  s.horizontalOverflow = horizontal_;
  s.verticalOverflow = vertical_;
  s.generationExtents = extents;
  const RectTransform* rt = rectTransform();
  s.pivot = rt ? rt->pivot() : Vector2(0.5f, 0.5f);
  return s;
}

std::shared_ptr<Texture2D> Text::mainTexture() const {
  if (font_ && font_->texture()) return font_->texture();
  return MaskableGraphic::mainTexture();
}

void Text::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  // Tested after the clear, so a text that lost its font ends up with an empty mesh.
  if (!font_) return;
  const Rect r = GetPixelAdjustedRect();
  generator_.Populate(text_, GetGenerationSettings(r.size()));
  const auto& v = generator_.verts();
  // Four vertices and six indices per quad: 40 vertices reserve 60 indices.
  vh.Reserve(static_cast<int>(v.size()), static_cast<int>(v.size() / 4 * 6));
  for (size_t i = 0; i + 3 < v.size(); i += 4)
    vh.AddUIVertexQuad({v[i], v[i + 1], v[i + 2], v[i + 3]});
}

float Text::preferredWidth() const {
  // Zero extents are fine here, as this measurement never wraps.
  return layout_generator_.GetPreferredWidth(text_, GetGenerationSettings(Vector2()));
}

float Text::preferredHeight() const {
  const Rect r = GetPixelAdjustedRect();
  // Only the width counts; no line is dropped for the zero height.
  return layout_generator_.GetPreferredHeight(text_, GetGenerationSettings({r.width, 0}));
}

void Text::FontTextureChanged(const Font& font) {
  // Registration isn't tied to one font, so rebuilds of others are filtered out by identity.
  if (font_.get() != &font || !isActiveAndEnabled()) return;
  SetAllDirty();
}

void Text::OnEnable() {
  MaskableGraphic::OnEnable();
  if (!listener_) {
    // Weak, so the registration doesn't keep the text alive. The text must already be owned by a
    // shared_ptr.
    std::weak_ptr<Text> self = std::static_pointer_cast<Text>(shared_from_this());
    listener_ = Font::AddTextureRebuiltListener([self](Font& font) {
      if (auto t = self.lock()) t->FontTextureChanged(font);
    });
  }
}

void Text::OnDisable() {
  if (listener_) Font::RemoveTextureRebuiltListener(listener_);
  // Zero means not registered: the next OnEnable registers again and the destructor removes
  // nothing twice.
  listener_ = 0;
  MaskableGraphic::OnDisable();
}

}  // namespace orv::host
