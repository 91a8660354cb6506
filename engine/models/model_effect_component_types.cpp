/*
 * Makes component classes creatable by name by entering them in the host's component registry.
 * RegisterEffectComponentTypes covers the asset types and then the model effects.
 */
#include "engine/models/model_effect_component_types.h"

#include "engine/effects/asset_component_types.h"
#include "engine/models/blink_object.h"
#include "engine/models/blink_object_custom_frame.h"
#include "engine/models/blink_object_rim_light.h"
#include "engine/models/fade_out_object.h"
#include "engine/models/flash_object.h"
#include "engine/models/gen_gu_light_fx.h"
#include "engine/models/wave_fade_object.h"
#include "host/scene/component_registry.h"

namespace orv {

void RegisterModelEffectComponentTypes() {
  using host::ComponentRegistry;
  // ModelData::AddComponent looks these strings up, so they must match the names callers pass; an
  // unregistered name gives only a warning and no component.
  ComponentRegistry::Register<FlashObject>("FlashObject");
  ComponentRegistry::Register<BlinkObject>("BlinkObject");
  ComponentRegistry::Register<BlinkObjectCustomFrame>("BlinkObjectCustomFrame");
  ComponentRegistry::Register<BlinkObjectRimLight>("BlinkObjectRimLight");
  ComponentRegistry::Register<FadeOutObject>("FadeOutObject");
  ComponentRegistry::Register<WaveFadeObject>("WaveFadeObject");
  ComponentRegistry::Register<GenGuLightFx>("GenGuLightFx");
}

void RegisterEffectComponentTypes() {
  RegisterAssetComponentTypes();
  RegisterModelEffectComponentTypes();
}

}  // namespace orv
