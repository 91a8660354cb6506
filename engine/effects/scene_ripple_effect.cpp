/*
 * Drives a ripple by writing a growing distance into a material each frame. Init stores the
 * settings, borrows the material's shader slot and enables the component; Update then slows the
 * speed, advances the distance and finally hands the slot back. A missing material ends the run at
 * either point.
 */
#include "engine/effects/scene_ripple_effect.h"

#include <algorithm>

#include "engine/resources/shader_manager.h"
#include "host/math/vector4.h"
#include "host/render/mesh.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"

namespace orv {

namespace {
constexpr const char* kRippleShader = "K7/Scene/RippleEffect";
}  // namespace

void SceneRippleEffect::Init(float centerX, float centerY, float intensity, float width, float r,
                             float maxSpeed, float minSpeed, float damp) {
  waveIntensity = intensity;
  ringWidth = width;
  radius = r;
  maxWaveSpeed = maxSpeed;
  minWaveSpeed = minSpeed;
  dampSpeed = damp;
  curWaveSpeed = maxWaveSpeed;
  pastDistance = 0;
  endDistance = radius + ringWidth;
  auto obj = gameObject();
  auto renderer = obj ? obj->GetComponent<host::MeshRenderer>() : nullptr;
  // This is the shared material, so the shader swap and the values written show on every renderer
  // that uses it.
  material = renderer ? renderer->sharedMaterial() : nullptr;
  if (!material) {
    SetEnabled(false);
    return;
  }
  // Calling Init again while the ring runs finds the ripple shader in place; saving that as
  // oldShader would lose the one to restore at the end.
  if (!material->shader() || material->shader()->name() != kRippleShader)
    oldShader = material->shader();
  if (auto shader = ShaderManager::Instance().FindShader(kRippleShader))
    material->SetShader(shader);
  WriteShape();
  material->SetVector("_Center", host::Vector4(centerX, centerY, 0, 0));
  material->SetFloat("_PastDistance", 0);
  SetEnabled(true);
}

void SceneRippleEffect::WriteShape() {
  material->SetFloat("_WaveIntensity", waveIntensity);
  material->SetFloat("_RingWidth", ringWidth);
  material->SetFloat("_Radius", radius);
}

void SceneRippleEffect::Update() {
  if (!material) {
    SetEnabled(false);
    return;
  }
  // Damping comes before the step, so with maxWaveSpeed 0.05 and dampSpeed 0.0015 the first step
  // is 0.0485. The floor at minWaveSpeed keeps a positive minimum moving the ring to its end.
  curWaveSpeed = std::max(curWaveSpeed - dampSpeed, minWaveSpeed);
  pastDistance += curWaveSpeed;
  if (pastDistance <= endDistance) {
    material->SetFloat("_PastDistance", pastDistance);
    if (testMode) WriteShape();
  } else if (testMode) {
    curWaveSpeed = maxWaveSpeed;
    pastDistance = 0;
  } else {
    SetEnabled(false);
    if (oldShader) material->SetShader(oldShader);
  }
}

bool SceneRippleEffect::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const auto data = host::TemplateAssets::ParseData(arg, "SceneRippleEffect");
  // A missing or non-boolean testMode leaves the current value, and the message still counts as
  // handled.
  if (auto it = data.find("testMode"); it != data.end() && it->is_boolean())
    testMode = it->get<bool>();
  return true;
}

}  // namespace orv
