/*
 * Tints a model's material copies with a colour that follows a sine of real time, and writes the
 * earlier colour back when switched off. SetArg has to come first, since it stores the two colours
 * and reads the one to restore; SetEnable then turns the per-frame work of Update on or off. The
 * first material copy decides for the whole list whether the colour can be set.
 */
#include "engine/models/flash_object.h"

#include <algorithm>
#include <cmath>

#include "engine/log/q_log.h"
#include "engine/models/model_data.h"
#include "engine/resources/shader_manager.h"
#include "host/loop/time.h"
#include "host/math/mathf.h"

namespace orv {

namespace {

bool FirstHasColor(const ModelData::MaterialList& mats) {
  return !mats.empty() && host::Alive(mats.front()) &&
         mats.front()->HasProperty(ShaderManager::ColorId);
}

}  // namespace

void FlashObject::SetArg(const std::shared_ptr<ModelData>& model, const host::Color& src,
                         const host::Color& dst, float fre) {
  modelData = model;
  copies_.Clear();
  srcColor = src;
  dstColor = dst;
  if (!model) {
    SetEnabled(false);
    return;
  }
  frequency = std::max(0.0f, fre);
  const auto mats = model->GetCopyMaterials();
  if (!FirstHasColor(mats)) {
    QLog::LogWarning("Material doesn't have _Color property, can't use flashobject component!");
    SetEnabled(false);
    return;
  }
  rawColor = mats.front()->GetColor(ShaderManager::ColorId);
}

void FlashObject::SetEnable(bool on) {
  auto model = modelData.lock();
  if (!model) return;
  const auto mats = model->GetCopyMaterials();
  if (on) {
    SetEnabled(FirstHasColor(mats));
    return;
  }
  if (FirstHasColor(mats)) {
    for (const auto& m : mats)
      if (host::Alive(m)) m->SetColor(ShaderManager::ColorId, rawColor);
  }
  SetEnabled(false);
  modelData.reset();
  copies_.Clear();
}

void FlashObject::Update() {
  auto model = modelData.lock();
  if (!model) return;
  const float t = host::Time::realtimeSinceStartup();
  // Moves the sine from -1..1 to a blend weight of 0..1. With frequency 2, t = 0 gives 0.5, t =
  // 0.25 gives 1 (dstColor) and t = 0.75 gives 0 (srcColor).
  const float w = std::sin(t * frequency * host::Mathf::PI) * 0.5f + 0.5f;
  const host::Color c = host::Color::Lerp(srcColor, dstColor, w);
  for (const auto& m : copies_.Get(*model))
    if (host::Alive(m)) m->SetColor(ShaderManager::ColorId, c);
}

}  // namespace orv
