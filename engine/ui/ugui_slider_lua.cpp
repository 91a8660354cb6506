// What the scripts see of the slider widget (after the host's Slider).
#include "engine/ui/ugui_slider.h"
#include "engine/ui/ugui_sprite.h"
#include "host/lua/binder.h"

namespace orv {

// The binder takes compile-time member pointers, so renaming a member in C++ breaks the build
// here. The quoted names are what scripts look up: changing one compiles without complaint and
// fails only when a script uses the old name.
void BindUGUISlider(host::lua::Binder& b) {
  using S = UGUISlider;
  // The bare field pointers, such as FillSprite, expose the member itself, with no setter of this
  // class in between.
  b.Class<S>("UGUISlider")
      .Base<host::Slider>()
      .Property<&S::mHandleSliderArea>("mHandleSliderArea")
      .Property<&S::FillSprite>("FillSprite")
      .Property<&S::HandleSprite>("HandleSprite")
      .Property<&S::BackGround>("BackGround")
      .Method<&S::SetBackGround>("SetBackGround")
      .Method<&S::BindOnValueChangedCallBack>("BindOnValueChangedCallBack")
      .Method<&S::SetMaxValue>("SetMaxValue")
      .Method<&S::SetMinValue>("SetMinValue")
      .Method<&S::SetValue>("SetValue")
      .Method<&S::GetValue>("GetValue")
      .Method<&S::SetDirection>("SetDirection")
      .Method<&S::SetInteractable>("SetInteractable")
      .Method<&S::Initialized>("Initialized");
}

}  // namespace orv
