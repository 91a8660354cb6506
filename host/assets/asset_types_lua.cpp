// What the scripts see of sprites and fonts.
#include "host/assets/asset_types.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv::host {
namespace {

// Sprite hands out references to its fields. These wrappers return by value, so a result does not
// point into the sprite and stays valid after SetBorder or the sprite's end.
Rect SpriteRect(const Sprite& s) { return s.rect(); }
Vector2 SpritePivot(const Sprite& s) { return s.pivot(); }
Vector4 SpriteBorder(const Sprite& s) { return s.border(); }
std::shared_ptr<Texture2D> SpriteTexture(const Sprite& s) { return s.texture(); }
std::shared_ptr<Sprite> CreateSprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                     float ppu, int extrude, SpriteMeshType mesh, Vector4 border) {
  // A negative extrude becomes 0 before the cast; -1 would otherwise turn into 4294967295. A
  // missing texture or a rectangle outside it gives null with an error logged.
  return Sprite::Create(std::move(texture), rect, pivot, ppu,
                        static_cast<uint32_t>(extrude < 0 ? 0 : extrude), mesh, border);
}

std::shared_ptr<Texture2D> FontTexture(const Font& f) { return f.texture(); }
std::shared_ptr<Material> FontMaterial(const Font& f) { return f.material(); }
// Tests only the first decoded character: "ab" asks about "a" alone, and an empty string gives
// false.
bool HasCharacter(const Font& f, const std::string& ch) {
  const auto u = Font::DecodeUtf8(ch);
  return !u.empty() && f.HasCharacter(u[0]);
}
void Request(Font& f, const std::string& chars, int size, FontStyle style) {
  f.RequestCharactersInTexture(chars, size, style);
}
std::shared_ptr<Font> Builtin(const std::string& name) { return Font::GetBuiltin(name); }

}  // namespace

void BindSprite(lua::Binder& b) {
  b.Class<Sprite>("Sprite")
      .Base<Object>()
      .Static<&CreateSprite>("Create")
      .Property<&SpriteTexture>("texture")
      .Property<&SpriteRect>("rect")
      .Property<&SpritePivot>("pivot")
      .Property<&SpriteBorder>("border")
      .Property<&Sprite::pixelsPerUnit>("pixelsPerUnit");
  // The numbers must stay equal to those of the C++ SpriteMeshType, which CreateSprite takes as
  // its mesh argument.
  b.Enum("SpriteMeshType", {{"FullRect", 0}, {"Tight", 1}});
}

void BindFont(lua::Binder& b) {
  b.Class<Font>("Font")
      .Base<Object>()
      .Static<&Builtin>("GetBuiltin")
      .Property<&Font::fontSize>("fontSize")
      .Property<&Font::lineHeight>("lineHeight")
      .Property<&FontTexture>("texture")
      .Property<&FontMaterial>("material")
      .Method<&HasCharacter>("HasCharacter")
      .Method<&Request>("RequestCharactersInTexture");
  // Request takes its style as a FontStyle, so these values have to agree with that enum.
  b.Enum("FontStyle", {{"Normal", 0}, {"Bold", 1}, {"Italic", 2}, {"BoldAndItalic", 3}});
}

}  // namespace orv::host
