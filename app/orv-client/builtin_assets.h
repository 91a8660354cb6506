#pragma once
// The shaders and textures the application ships beside its bundles, put into the platform's
// built-in lookup at start-up: the effect components find them there by name, not through the
// shader bundle. Inline, so that the test worlds fill the same set without linking the runner.

#include <cstdint>
#include <vector>

#include "host/assets/builtin_resources.h"
#include "host/render/shader.h"
#include "host/render/texture.h"

namespace orv::app {

inline void FillBuiltinAssets() {
  using host::ShaderPropertyType;
  struct Entry {
    const char* name;
    std::vector<host::ShaderProperty> properties;
  };
  const Entry shaders[] = {
      {"K7/Character/Unlit/Transparent",
       {{"_MainTex", ShaderPropertyType::Texture, {}},
        {"_Color", ShaderPropertyType::Color, {1, 1, 1, 1}}}},
      {"K7/ModelEffect/DissolveEffect",
       {{"_MainTex", ShaderPropertyType::Texture, {}},
        {"_DissolveMap", ShaderPropertyType::Texture, {}},
        {"_DissolveThreshold", ShaderPropertyType::Range, {}},
        {"_ColorFactorA", ShaderPropertyType::Float, {}},
        {"_FlyThreshold", ShaderPropertyType::Float, {}},
        {"_FlyFactor", ShaderPropertyType::Float, {}},
        {"_DissolveColorA", ShaderPropertyType::Color, {1, 1, 0, 1}},
        {"_DissolveColorB", ShaderPropertyType::Color, {1, 0, 0, 1}}}},
      {"K7/ScreenEffect/MotionBlurScreen_Effect_Shader",
       {{"_MainTex", ShaderPropertyType::Texture, {}},
        {"_BlurTex", ShaderPropertyType::Texture, {}},
        {"_SampleDist", ShaderPropertyType::Float, {}},
        {"_SampleStrength", ShaderPropertyType::Float, {}}}},
      {"K7/ScreenEffect/MaskScreenDistortionEffect", {}},
      {"K7/ScreenEffect/MaskObj", {}},
  };
  for (const Entry& e : shaders) {
    auto shader = host::Shader::Create(e.name);
    for (const auto& p : e.properties) shader->DeclareProperty(p);
    host::BuiltinResources::AddShader(std::move(shader));
  }
  // The dissolve noise: a small grey ramp.
  constexpr int kSide = 8;
  std::vector<uint8_t> pixels;
  pixels.reserve(kSide * kSide * 4);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const auto v = static_cast<uint8_t>((x * 37 + y * 91) % 256);
      pixels.insert(pixels.end(), {v, v, v, 255});
    }
  }
  auto noise =
      host::Texture2D::Create(kSide, kSide, host::TextureFormat::RGBA32, false, "DissolveMap3");
  noise->SetPixels(kSide, kSide, std::move(pixels));
  host::BuiltinResources::AddTexture("Textures/DissolveMap3", std::move(noise));
}

}  // namespace orv::app
