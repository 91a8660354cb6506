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

namespace orv::host {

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
}

}  // namespace orv::host
