#pragma once
// The numeric codes of interface components: `ComponentType` names what
// PluginStaticFunction::AddComponentExtend creates, `CanGetCompTypes` what GetComponentEx and the
// list cells look up. The two share the numbers 0 to 8.

namespace orv {

enum class ComponentType : int {
  RAWIMAGE = 0,
  LABEL = 1,
  RICHLABEL = 2,
  SPRITE = 3,
  SPRITERENDERER = 4,
  BUTTON = 5,
  SCROLLVIEW = 6,
  TOGGLE = 7,
  SLIDER = 8,
};

enum class CanGetCompTypes : int {
  RAWIMAGE = 0,
  LABEL = 1,
  RICHLABEL = 2,
  SPRITE = 3,
  SPRITERENDERER = 4,
  BUTTON = 5,
  SCROLLVIEW = 6,
  TOGGLE = 7,
  SLIDER = 8,
  UGUIINPUT = 9,
  UGUIPANEL = 10,
  CANVASGROUP = 11,
  RECTT = 12,
  BOXCOLLIDER = 13,
  Unkonw = 14,
};

}  // namespace orv
