/*
 * Ties string names to C++ component types in the host's registry, so that assets and logic can
 * ask for a component by text alone. One function makes all the entries in a single pass and keeps
 * no state of its own; the registry holds the result.
 */
#include "engine/effects/asset_component_types.h"

#include "engine/effects/bloom_effect.h"
#include "engine/effects/chain_lighting_fx.h"
#include "engine/effects/cinema_blink_object.h"
#include "engine/effects/cinema_disolve_effect.h"
#include "engine/effects/cinema_fade_out_object.h"
#include "engine/effects/cinema_motion_blur.h"
#include "engine/effects/effect_control_parameters.h"
#include "engine/effects/effect_lights_fade.h"
#include "engine/effects/effect_n_way_motion.h"
#include "engine/effects/model_transparent_effect.h"
#include "engine/effects/render_texture_effect.h"
#include "engine/effects/scene_ripple_effect.h"
#include "host/scene/component_registry.h"

namespace orv {

// Run this before anything looks up one of these names. The template argument picks the class and
// the string is the key, so renaming a class must leave its string alone.
void RegisterAssetComponentTypes() {
  using host::ComponentRegistry;
  // The model look and capture components the logic adds by name.
  ComponentRegistry::Register<RenderTextureEffect>("RenderTextureEffect");
  ComponentRegistry::Register<ModelTransparentEffect>("ModelTransparentEffect");
  ComponentRegistry::Register<EffectNWayMotion>("EffectNWayMotion");
  ComponentRegistry::Register<ChainLightingFx>("ChainLightingFx");
  ComponentRegistry::Register<EffectControlParameters>("EffectControlParameters");
  ComponentRegistry::Register<EffectLightsFade>("EffectLightsFade");
  ComponentRegistry::Register<SceneRippleEffect>("SceneRippleEffect");
  ComponentRegistry::Register<CinemaBlinkObject>("CinemaBlinkObject");
  ComponentRegistry::Register<CinemaFadeOutObject>("CinemaFadeOutObject");
  // The key is matched as text, so it keeps this exact spelling, which the templates must share.
  ComponentRegistry::Register<CinemaDisolveEffect>("CinemaDisolveEffect");
  ComponentRegistry::Register<CinemaMotionBlur>("CinemaMotionBlur");
  ComponentRegistry::Register<BloomEffect>("BloomEffect");
}

}  // namespace orv
