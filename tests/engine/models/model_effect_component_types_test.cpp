// The effect components as the templates and the logic name them, registered by the runner's one
// call.
#include "engine/models/model_effect_component_types.h"

#include <gtest/gtest.h>

#include "host/scene/component.h"
#include "host/scene/component_registry.h"

namespace orv {
namespace {

// A type left out of the call, or registered under another name, is an unknown component to the
// templates and scripts that name it.
TEST(EffectComponentTypes, OneCallRegistersTheAssetAndTheModelEffectsByClassName) {
  RegisterEffectComponentTypes();
  for (const char* name :
       {"RenderTextureEffect", "ModelTransparentEffect", "GenGuLightFx", "EffectNWayMotion",
        "ChainLightingFx", "EffectControlParameters", "EffectLightsFade", "SceneRippleEffect",
        "CinemaBlinkObject", "CinemaFadeOutObject", "CinemaDisolveEffect", "CinemaMotionBlur",
        "BloomEffect", "FlashObject", "BlinkObject", "BlinkObjectCustomFrame",
        "BlinkObjectRimLight", "FadeOutObject", "WaveFadeObject"}) {
    SCOPED_TRACE(name);
    auto component = host::ComponentRegistry::Create(name);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(host::ComponentRegistry::NameOf(*component), name);
  }
}

}  // namespace
}  // namespace orv
