/*
 * Finds how strongly a graphic is drawn by multiplying group alphas on a walk from its object
 * towards the root.
 */
#include "host/ui/canvas_group.h"

#include "host/scene/scene_object.h"
#include "host/ui/graphic.h"

namespace orv::host {

float CanvasGroup::EffectiveAlpha(const Graphic& graphic) {
  const SceneObject* o = graphic.sceneObject();
  return graphic.color().a * (o ? GroupAlpha(*o) : 1.0f);
}

float CanvasGroup::GroupAlpha(const SceneObject& object) {
  float alpha = 1;
  for (const SceneObject* o = &object; o;) {
    for (const auto& group : o->GetComponents<CanvasGroup>()) {
      if (!group->enabled()) continue;
      // A group at 0.5 under a parent group at 0.4 gives 0.2.
      alpha *= group->alpha();
      if (group->ignoreParentGroups()) return alpha;
    }
    Transform* parent = o->transform()->parentRaw();
    o = parent ? parent->sceneObject() : nullptr;
  }
  return alpha;
}

}  // namespace orv::host
