#include "host/ui/ui_component_types.h"

#include "host/render/camera.h"
#include "host/scene/component_registry.h"
#include "host/ui/canvas.h"
#include "host/ui/canvas_group.h"
#include "host/ui/canvas_scaler.h"
#include "host/ui/layout_element.h"
#include "host/ui/rect_transform.h"

namespace orv::host {

void RegisterUIComponentTypes() {
  ComponentRegistry::Register<RectTransform>("RectTransform");
  ComponentRegistry::Register<Canvas>("Canvas");
  ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
  ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
  ComponentRegistry::Register<LayoutElement>("LayoutElement");
  ComponentRegistry::Register<Camera>("Camera");
}

}  // namespace orv::host
