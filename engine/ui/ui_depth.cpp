/*
 * Turns one stored depth into a sorting order, either on the object's canvas or on the trails at
 * and below it. SetDepth stores and applies at once, while SetIsUI and ReadTemplate only store, so
 * their changes show after the next GeneralUpdateDepth.
 */
#include "engine/ui/ui_depth.h"
#include "host/scene/template_reader.h"

#include "host/render/trail_renderer.h"
#include "host/scene/scene_object.h"
#include "host/ui/canvas.h"

namespace orv {

void UIDepth::SetDepth(int dp) {
  Depth = dp;
  GeneralUpdateDepth();
}

void UIDepth::GeneralUpdateDepth() {
  auto go = sceneObject();
  if (!host::Alive(go)) return;
  if (IsUI) {
    auto canvas = go->GetComponent<host::Canvas>();
    if (!canvas) canvas = go->AddComponent<host::Canvas>();
    if (!canvas) return;
    canvas->SetOverrideSorting(true);
    canvas->SetSortingLayerName("UI");
    canvas->SetSortingOrder(Depth);
    return;
  }
  for (const auto& trail : go->GetComponentsInChildren<host::TrailRenderer>()) {
    trail->SetSortingLayerName("UI");
    trail->SetSortingOrder(Depth);
  }
}

void UIDepth::ReadTemplate(host::TemplateReader& data) {
  data.Read("Depth", Depth);
  data.Read("IsUI", IsUI);
}

}  // namespace orv
