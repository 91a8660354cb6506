/*
 * Runs one blink from SetArg through SetEnable(true) to the Update that finds the time used up and
 * calls SetEnable(false), which puts the materials back. SetEnable and Update do nothing once the
 * weakly held model is gone.
 */
#include "engine/models/blink_object.h"

#include <algorithm>
#include <cmath>

#include "engine/models/model_data.h"
#include "engine/resources/shader_manager.h"
#include "host/loop/time.h"

namespace orv {

void BlinkObject::SetArg(const std::shared_ptr<ModelData>& model, float dur, float to) {
  modelData = model;
  copies_.Clear();
  duration = dur;
  fromIntensity = 1;
  toIntensity = to;
}

void BlinkObject::SetEnable(bool on) {
  auto model = modelData.lock();
  if (!model) return;
  const auto mats = model->GetCopyMaterials();
  if (on) {
    const bool has = !mats.empty() && host::Alive(mats.front()) &&
                     mats.front()->HasProperty(ShaderManager::IntensityId);
    SetEnabled(has);
    if (has) accuTime = 0;
    return;
  }
  SetEnabled(false);
  for (const auto& m : mats)
    if (host::Alive(m)) m->SetFloat(ShaderManager::IntensityId, 1);
}

void BlinkObject::Clear() {
  SetEnabled(false);
  modelData.reset();
  copies_.Clear();
}

void BlinkObject::Update() {
  auto model = modelData.lock();
  if (!model) return;
  const auto& mats = copies_.Get(*model);
  if (mats.empty()) return;
  // Seconds are taken as radians: at 0.3 s the sine is about 0.296, so going from 1 to 6 the value
  // is near 2.48. The clamp holds the start value once the sine turns negative, past pi seconds.
  const float w = std::clamp(std::sin(accuTime), 0.0f, 1.0f);
  const float value = fromIntensity + (toIntensity - fromIntensity) * w;
  for (const auto& m : mats)
    if (host::Alive(m)) m->SetFloat(ShaderManager::IntensityId, value);
  accuTime += host::Time::unscaledDeltaTime();
  if (accuTime >= duration) SetEnable(false);
}

}  // namespace orv
