/*
 * Looks up a scene object's graphic and changes a graphic's alpha, doing nothing when handed one
 * that is null or destroyed; the two methods share no state.
 */
#include "engine/foundation/plugin_static_function.h"

namespace orv {

std::shared_ptr<host::MaskableGraphic> PluginStaticFunction::GetGraphic(
    const std::shared_ptr<host::SceneObject>& go) {
  if (!host::Alive(go)) return nullptr;
  return go->GetComponent<host::MaskableGraphic>();
}

void PluginStaticFunction::SetMaskableGraphicAlpha(
    const std::shared_ptr<host::MaskableGraphic>& graphic, float a) {
  if (!host::Alive(graphic)) return;
  host::Color c = graphic->color();
  if (c.a == a) return;
  c.a = a;
  graphic->SetColor(c);
}

}  // namespace orv
