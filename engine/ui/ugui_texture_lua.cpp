// What the scripts see of the texture widget (after the host's RawImage and Texture2D).
#include "engine/ui/ugui_texture.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {

// Writing TextureAsset and TextureName as fields only stores them, and GetTexture must follow to
// show the icon; SetIcon does both in one call. Assigning Texturex hands over a texture directly,
// without going through Show, the step that enables the widget and counts its icon set.
void BindUGUITexture(host::lua::Binder& b) {
  using T = UGUITexture;
  // SetGray and SetNormal are SetGrey with a fixed argument, so repeating either one returns early
  // without touching the material.
  b.Class<T>("UGUITexture")
      .Base<host::RawImage>()
      .Property<&T::TextureAsset>("TextureAsset")
      .Property<&T::TextureName>("TextureName")
      .Property<&T::ShaderName, &T::SetShaderName>("ShaderName")
      .Property<&T::Texturex, &T::SetTexturex>("Texturex")
      .Property<&T::Grey, &T::SetGrey>("Grey")
      .Property<&T::Height, &T::SetHeight>("Height")
      .Property<&T::Width, &T::SetWidth>("Width")
      .Method<&T::SetColor>("SetColor")
      .Method<&T::SetRaycastTarget>("SetRaycastTarget")
      .Method<&T::SetGrey>("SetGrey")
      .Method<&T::SetGray>("SetGray")
      .Method<&T::SetNormal>("SetNormal")
      .Method<&T::SetIcon>("SetIcon")
      .Method<&T::SetRawTexture>("SetRawTexture")
      .Method<&T::GetTexture>("GetTexture")
      .Method<&T::UpdateRawImageRef>("UpdateRawImageRef")
      .Method<&T::SetEnable>("SetEnable")
      .Method<&T::SetAlpha>("SetAlpha")
      .Method<&T::NativeSize>("NativeSize")
      .Method<&T::SetTextureActive>("SetTextureActive")
      .Method<&T::EditorUpdate>("EditorUpdate");
}

}  // namespace orv
