#include "host/ui/canvas_group.h"

#include "host/scene/scene_object.h"
#include "host/ui/graphic.h"

namespace orv::host {

float CanvasGroup::EffectiveAlpha(const Graphic& graphic) {
  float alpha = graphic.color().a;
  for (const SceneObject* o = graphic.sceneObject(); o;) {
    for (const auto& group : o->GetComponents<CanvasGroup>()) {
      if (!group->enabled()) continue;
      alpha *= group->alpha();
      if (group->ignoreParentGroups()) return alpha;
    }
    Transform* parent = o->transform()->parentRaw();
    o = parent ? parent->sceneObject() : nullptr;
  }
  return alpha;
}

}  // namespace orv::host
