/*
 * Swaps the rim shader onto the model's copies in SetEnable(true), lets Update move the rim
 * colour, and ends through SetEnable(false), where the model restores its own look. SetArg comes
 * first, because SetEnable reads the rim power and Update the speed it stores.
 */
#include "engine/models/blink_object_rim_light.h"

#include <algorithm>
#include <cmath>

#include "engine/models/model_data.h"
#include "engine/resources/shader_manager.h"
#include "host/loop/time.h"
#include "host/math/mathf.h"

namespace orv {

std::shared_ptr<host::Shader> BlinkObjectRimLight::sh;

void BlinkObjectRimLight::SetArg(const std::shared_ptr<ModelData>& model, float dur,
                                 float _rimPower, const host::Color& _srcColor,
                                 const host::Color& _dstColor) {
  modelData = model;
  copies_.Clear();
  duration = dur;
  rimPower = _rimPower;
  srcColor = _srcColor;
  dstColor = _dstColor;
  // Stretches half a sine wave over the duration: for 0.3 s the speed is about 10.47, so the angle
  // is pi/2 at 0.15 s, where the colour is fully `dstColor`, and pi at 0.3 s, where it is back at
  // `srcColor`.
  speed = host::Mathf::PI / dur;
}

void BlinkObjectRimLight::SetEnable(bool on) {
  auto model = modelData.lock();
  if (!model) return;
  if (on) {
    // Looked up until the shader manager has it: the shader bundle may come after the first use.
    if (!host::Alive(sh) || sh == ShaderManager::Instance().GetDefaultShader())
      sh = ShaderManager::Instance().FindShader(kShaderName);
    model->ChangeMaterialShader(sh);
    model->ChangeMaterialFloat(ShaderManager::RimPower, rimPower);
    SetEnabled(true);
    accuTime = 0;
    return;
  }
  SetEnabled(false);
  model->SetNormalEffect();
}

void BlinkObjectRimLight::Clear() {
  SetEnabled(false);
  modelData.reset();
  copies_.Clear();
}

void BlinkObjectRimLight::Update() {
  auto model = modelData.lock();
  if (!model) return;
  const auto& mats = copies_.Get(*model);
  if (mats.empty()) return;
  const float w = std::clamp(std::sin(accuTime * speed), 0.0f, 1.0f);
  const host::Color c = host::Color::Lerp(srcColor, dstColor, w);
  for (const auto& m : mats)
    if (host::Alive(m)) m->SetColor(ShaderManager::RimColorId, c);
  accuTime += host::Time::unscaledDeltaTime();
  if (accuTime >= duration) SetEnable(false);
}

}  // namespace orv
