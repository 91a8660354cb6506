/*
 * Pulses the "_intensity" property of a character's materials for a limited time. Start gathers
 * the materials unless some are already set, and Update writes one value to them all and advances
 * the clock. SetEnable(true) rewinds the clock, and SetEnable(false) puts the intensity back to 1.
 */
#include "engine/effects/cinema_blink_object.h"

#include <algorithm>
#include <cmath>

#include "engine/effects/cinema_model_materials.h"
#include "host/loop/time.h"
#include "host/scene/template_assets.h"

namespace orv {

void CinemaBlinkObject::SetArg(float dur, float to) {
  duration = dur;
  fromIntensity = 1;
  toIntensity = to;
}

void CinemaBlinkObject::SetEnable(bool on) {
  if (on) {
    // Only the first material is probed, and it speaks for the whole list.
    if (!materials.empty() && materials.front() && !materials.front()->HasProperty("_intensity")) {
      SetEnabled(false);
      return;
    }
    SetEnabled(true);
    accuTime = 0;
    return;
  }
  SetEnabled(false);
  for (const auto& m : materials)
    if (m) m->SetFloat("_intensity", 1);
}

void CinemaBlinkObject::Start() {
  if (materials.empty()) materials = CollectCinemaModelMaterials(gameObject());
}

void CinemaBlinkObject::Update() {
  if (materials.empty()) return;
  // The clamp cuts off the sine's negative half. From 1 to 6, an accuTime of 0.3 gives 1 + 5 *
  // 0.296, about 2.48.
  const float w = std::clamp(std::sin(accuTime), 0.0f, 1.0f);
  const float value = fromIntensity + (toIntensity - fromIntensity) * w;
  for (const auto& m : materials)
    if (m) m->SetFloat("_intensity", value);
  accuTime += host::Time::unscaledDeltaTime();
  // This comes after the write above, so the neutral value 1 is the last one written.
  if (accuTime >= duration) SetEnable(false);
}

bool CinemaBlinkObject::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const auto data = host::TemplateAssets::ParseData(arg, "CinemaBlinkObject");
  if (auto it = data.find("duration"); it != data.end() && it->is_number())
    duration = it->get<float>();
  if (auto it = data.find("toIntensity"); it != data.end() && it->is_number())
    toIntensity = it->get<float>();
  return true;
}

}  // namespace orv
