#include "engine/effects/asset_component_types.h"

#include "engine/effects/chain_lighting_fx.h"
#include "engine/effects/effect_n_way_motion.h"
#include "host/scene/component_registry.h"

namespace orv {

void RegisterAssetComponentTypes() {
  using host::ComponentRegistry;
  ComponentRegistry::Register<EffectNWayMotion>("EffectNWayMotion");
  ComponentRegistry::Register<ChainLightingFx>("ChainLightingFx");
}

}  // namespace orv
