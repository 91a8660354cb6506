/*
 * Copies the item's stencil id and mask mode into the materials below its object.
 */
#include "engine/ui_lists/clip_item.h"

#include "host/render/renderer.h"
#include "host/scene/scene_object.h"

namespace orv {

void ClipItem::SetMaskTp(MaskType type) {
  // An unchanged mode writes nothing; a changed `id` needs its own Refresh.
  if (type == maskType) return;
  maskType = type;
  Refresh();
}

void ClipItem::Refresh() {
  auto go = gameObject();
  if (!host::Alive(go)) return;
  for (const auto& r : go->GetComponentsInChildren<host::Renderer>(true)) {
    auto m = r->sharedMaterial();
    if (!m) continue;
    m->SetInt("_ID", id);
    m->SetInt("_StencilComp", static_cast<int>(maskType));
  }
}

}  // namespace orv
