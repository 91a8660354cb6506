// What the scripts see of the sprite widget (after the host's Image).
#include "engine/ui/ugui_sprite.h"
#include "host/lua/binder.h"
#include "host/lua/static_field.h"
#include "host/math/math_lua.h"

namespace orv {

// Getter and setter pairs become script properties, so assigning one runs the setter: FillAmount =
// 1.5 passes through the clamp and sets 1. mSpriteName and mAtlasName are plain fields instead;
// writing them changes the stored name and shows nothing until a call such as InitAtlas asks for
// the atlas.
void BindUGUISprite(host::lua::Binder& b) {
  using S = UGUISprite;
  using host::lua::StaticGet;
  using host::lua::StaticSet;
  // SetSprite is overloaded, so each pointer is cast to pick one signature, and both go under one
  // script name. One string keeps the stored atlas name and goes through the hook; two strings
  // look in the registered atlases directly. DebugState is static, so a write through it affects
  // all sprite widgets at once.
  b.Class<S>("UGUISprite")
      .Base<host::Image>()
      .Property<&S::mSpriteName>("mSpriteName")
      .Property<&S::mAtlasName>("mAtlasName")
      .Property<&S::mAtlasPath>("mAtlasPath")
      .Property<&S::ForceUpdate>("ForceUpdate")
      .StaticProperty<&StaticGet<&S::DebugState>, &StaticSet<&S::DebugState>>("DebugState")
      .Property<&S::Grey, &S::SetGrey>("Grey")
      .Property<&S::uitype, &S::Setuitype>("uitype")
      .Property<&S::FillMethd, &S::SetFillMethd>("FillMethd")
      .Property<&S::FillOrigin, &S::SetFillOriginValue>("FillOrigin")
      .Property<&S::FillAmount, &S::SetFillAmountValue>("FillAmount")
      .Property<&S::FillClockWise, &S::SetFillClockWise>("FillClockWise")
      .Property<&S::FillPreserveAspect, &S::SetFillPreserveAspect>("FillPreserveAspect")
      .Property<&S::Height, &S::SetHeight>("Height")
      .Property<&S::Width, &S::SetWidth>("Width")
      .Method<&S::SetGrey>("SetGrey")
      .Method<&S::SetSpriteByAtlas>("SetSpriteByAtlas")
      .Method<static_cast<void (S::*)(const std::string&)>(&S::SetSprite)>("SetSprite")
      .Method<static_cast<void (S::*)(const std::string&, const std::string&)>(&S::SetSprite)>(
          "SetSprite")
      .Method<&S::InitAtlas>("InitAtlas")
      .Method<&S::InitAfterLoadAtlas>("InitAfterLoadAtlas")
      .Method<&S::SetSize>("SetSize")
      .Method<&S::NativeSize>("NativeSize")
      .Method<&S::SetColor>("SetColor")
      .Method<&S::SetRaycastTarget>("SetRaycastTarget")
      .Method<&S::SetIsPolygon>("SetIsPolygon")
      .Method<&S::UpdateSp>("UpdateSp")
      .Method<&S::EditorUpdate>("EditorUpdate")
      .Method<&S::InitEditorSpriteInfo>("InitEditorSpriteInfo");
}

}  // namespace orv
