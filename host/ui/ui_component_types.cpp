/*
 * Ties each name string to a C++ component type through one ComponentRegistry::Register call per
 * type. The compiler does not check that string and type agree, so a new or renamed component
 * needs both edited together.
 */
#include "host/ui/ui_component_types.h"

#include "host/render/camera.h"
#include "host/scene/component_registry.h"
#include "host/ui/canvas.h"
#include "host/ui/canvas_group.h"
#include "host/ui/canvas_renderer.h"
#include "host/ui/canvas_scaler.h"
#include "host/ui/image.h"
#include "host/ui/layout_element.h"
#include "host/ui/mask.h"
#include "host/ui/raw_image.h"
#include "host/ui/rect_mask_2d.h"
#include "host/ui/rect_transform.h"
#include "host/ui/shadow.h"
#include "host/ui/text.h"

#include "host/ui/event_system.h"
#include "host/ui/event_trigger.h"
#include "host/ui/graphic_raycaster.h"
#include "host/ui/input_field.h"
#include "host/ui/scroll_rect.h"
#include "host/ui/selectable.h"
#include "host/ui/slider.h"
#include "host/ui/standalone_input_module.h"
#include "host/ui/toggle.h"

namespace orv::host {

// Registration happens when this is called, not at static initialization, so lookups that rely on
// these entries must come later. Graphic, MaskableGraphic and Selectable are not in the list
// although they read template fields: derived types pass the reader on to them, as
// Toggle::ReadTemplate does with Selectable::ReadTemplate.
void RegisterUIComponentTypes() {
  ComponentRegistry::Register<RectTransform>("RectTransform");
  ComponentRegistry::Register<Canvas>("Canvas");
  ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
  ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
  ComponentRegistry::Register<LayoutElement>("LayoutElement");
  ComponentRegistry::Register<Camera>("Camera");
  ComponentRegistry::Register<CanvasRenderer>("CanvasRenderer");
  ComponentRegistry::Register<Image>("Image");
  ComponentRegistry::Register<RawImage>("RawImage");
  ComponentRegistry::Register<Text>("Text");
  ComponentRegistry::Register<Mask>("Mask");
  ComponentRegistry::Register<RectMask2D>("RectMask2D");
  ComponentRegistry::Register<Shadow>("Shadow");
  ComponentRegistry::Register<Outline>("Outline");
  ComponentRegistry::Register<EventSystem>("EventSystem");
  ComponentRegistry::Register<StandaloneInputModule>("StandaloneInputModule");
  ComponentRegistry::Register<GraphicRaycaster>("GraphicRaycaster");
  ComponentRegistry::Register<EventTrigger>("EventTrigger");
  ComponentRegistry::Register<Button>("Button");
  ComponentRegistry::Register<Toggle>("Toggle");
  // Declared in toggle.h next to Toggle, hence no include of its own. A toggle's template field
  // "group" must lead to an object that has this component.
  ComponentRegistry::Register<ToggleGroup>("ToggleGroup");
  ComponentRegistry::Register<Slider>("Slider");
  ComponentRegistry::Register<ScrollRect>("ScrollRect");
  ComponentRegistry::Register<InputField>("InputField");
}

}  // namespace orv::host
