/*
 * Checks the numbers that the intensity setter, animation clips and template data give a light
 * before storing them. Clips and template data both pass intensity through SetIntensity, so its
 * refusal and clamp cover them too, while colour channels are tested where they are written.
 */
#include "host/render/light.h"

#include <cmath>

#include "host/log/host_log.h"
#include "host/scene/template_assets.h"

namespace orv::host {

void Light::SetIntensity(float intensity) {
  // Tested before the clamp because NaN < 0 is false, so NaN would slip through it and be stored.
  if (!std::isfinite(intensity)) {
    HostLog::LogError("Light.intensity: not a finite number");
    return;
  }
  intensity_ = intensity < 0 ? 0 : intensity;
}

bool Light::SetAnimatedFloat(std::string_view property, float value) {
  if (property == "m_Intensity") {
    SetIntensity(value);
    return true;
  }
  static constexpr std::string_view kChannels[] = {"m_Color.r", "m_Color.g", "m_Color.b",
                                                   "m_Color.a"};
  for (int i = 0; i < 4; ++i) {
    if (property != kChannels[i]) continue;
    // A non-finite value leaves the channel as it was, yet the result is still true: it says the
    // property is known, not that it was written.
    if (std::isfinite(value)) color_[i] = value;
    return true;
  }
  return false;
}

bool Light::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const auto data = TemplateAssets::ParseData(arg, "Light");
  if (auto it = data.find("type"); it != data.end() && it->is_number_integer()) {
    const auto t = it->get<int64_t>();
    if (t >= 0 && t <= 3) type_ = static_cast<LightType>(t);
  }
  if (auto it = data.find("intensity"); it != data.end() && it->is_number())
    SetIntensity(static_cast<float>(it->get<double>()));
  if (auto it = data.find("color"); it != data.end() && it->is_array() && it->size() >= 3) {
    // Channels are gathered in a copy, so one bad entry leaves the whole colour unchanged. With
    // three entries, such as [1, 0.5, 0], alpha keeps its current value.
    Color c = color_;
    bool ok = true;
    for (size_t i = 0; i < 4 && i < it->size(); ++i) {
      const auto& v = (*it)[i];
      const float f = v.is_number() ? static_cast<float>(v.get<double>()) : NAN;
      if (!std::isfinite(f)) ok = false;
      c[static_cast<int>(i)] = f;
    }
    if (ok) color_ = c;
  }
  return true;
}

}  // namespace orv::host
