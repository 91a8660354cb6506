// What the scripts see of the UI root: the class-wide values as static properties, the per-root
// values and the adaptation steps (after UGUICamera and UGUISprite).
#include "engine/ui/ugui_root.h"
#include "host/lua/binder.h"
#include "host/lua/static_field.h"
#include "host/math/math_lua.h"

namespace orv {

// Some names look alike but act differently. Writing ScreenWH or ScreenMatchMode changes the
// static field alone, while ScreenHeightWidth also asks the platform for that resolution and
// SetScreenMatchValue also updates the scaler. ScreenWidth and ScreenHeight come from the design
// size; ScreenResolutionWH reads the real screen.
void BindUGUIRoot(host::lua::Binder& b) {
  using R = UGUIRoot;
  using host::lua::StaticGet;
  using host::lua::StaticSet;
  // Reading SortingLayer counts up, so a script has to keep the answer: two reads in a row give 1
  // and then 2 in a fresh process. With bands present, ShowMaskAfterMainShow uses up the one
  // adaptation itself, so ResetAdaptive has to come before another PhoneAdaptive or
  // PhoneAdaptive1.
  b.Class<R>("UGUIRoot")
      .Base<host::Component>()
      .StaticProperty<&R::Instance>("Instance")
      .StaticProperty<&R::SortingLayer>("SortingLayer")
      .StaticProperty<&StaticGet<&R::ScreenWH>, &StaticSet<&R::ScreenWH>>("ScreenWH")
      .StaticProperty<&StaticGet<&R::ScreenMatchMode>, &StaticSet<&R::ScreenMatchMode>>(
          "ScreenMatchMode")
      .StaticProperty<&R::ScreenHeightWidth, &R::SetScreenHeightWidth>("ScreenHeightWidth")
      .Static<&R::GetSafeArea>("GetSafeArea")
      .Property<&R::ScreenWidth>("ScreenWidth")
      .Property<&R::ScreenHeight>("ScreenHeight")
      .Property<&R::ScreenResolutionWH>("ScreenResolutionWH")
      .Property<&R::SafeRect>("SafeRect")
      .Property<&R::UGUICanvasRectTransform>("UGUICanvasRectTransform")
      .Property<&R::UCamera>("UCamera")
      .Property<&R::ScreenMatchValue>("ScreenMatchValue")
      .Property<&R::sprite_top>("sprite_top")
      .Property<&R::sprite_bottom>("sprite_bottom")
      .Method<&R::SetScreenResolution>("SetScreenResolution")
      .Method<&R::SetCanvasScaler>("SetCanvasScaler")
      .Method<&R::SetScreenMatchValue>("SetScreenMatchValue")
      .Method<&R::CreateBlackMask>("CreateBlackMask")
      .Method<&R::ShowMaskAfterMainShow>("ShowMaskAfterMainShow")
      .Method<&R::EnterLoginViewAdaptive>("EnterLoginViewAdaptive")
      .Method<&R::ResetAdaptive>("ResetAdaptive")
      .Method<&R::PhoneAdaptive>("PhoneAdaptive")
      .Method<&R::PhoneAdaptive1>("PhoneAdaptive1");
}

}  // namespace orv
