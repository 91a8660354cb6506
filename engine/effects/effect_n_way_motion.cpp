#include "engine/effects/effect_n_way_motion.h"

#include "host/scene/component_registry.h"
#include "host/scene/template_assets.h"

namespace orv {

std::shared_ptr<EffectNWayMotion> EffectNWayMotion::FindFirst(
    const std::shared_ptr<host::SceneObject>& obj) {
  if (!host::Alive(obj)) return nullptr;
  return obj->GetComponentInChildren<EffectNWayMotion>(true);
}

bool EffectNWayMotion::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const auto data = host::TemplateAssets::ParseData(arg, "EffectNWayMotion");
  if (auto it = data.find("DirectionWay"); it != data.end() && it->is_number_integer())
    DirectionWay = it->get<int>();
  return true;
}

void RegisterEffectComponentTypes() {
  host::ComponentRegistry::Register<EffectNWayMotion>("EffectNWayMotion");
}

}  // namespace orv
