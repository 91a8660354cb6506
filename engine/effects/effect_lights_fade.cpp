/*
 * Turns a light's current intensity and three times into an animation clip. OnMessage takes the
 * times from template data; Awake clamps them, has FadeKeys work out the keys and hands the clip
 * to a new Animation component. Times that arrive after Awake do not change the clip.
 */
#include "engine/effects/effect_lights_fade.h"

#include <algorithm>

#include "host/anim/animation.h"
#include "host/anim/animation_clip.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"

namespace orv {

std::vector<host::Keyframe> EffectLightsFade::FadeKeys(float peak, float total, float fadeIn,
                                                       float fadeOut) {
  fadeIn = std::clamp(fadeIn, 0.0f, std::max(total, 0.0f));
  fadeOut = std::clamp(fadeOut, 0.0f, std::max(total, 0.0f));
  // When the fades do not both fit, the fade-out wins: total 1 with 0.6 in and 0.5 out leaves only
  // the keys at 0.5 and 1.
  if (fadeIn + fadeOut > total) fadeIn = 0;
  std::vector<host::Keyframe> keys;
  if (fadeIn != 0) {
    const float slope = peak / fadeIn;
    keys.emplace_back(0, 0, slope, slope);
    keys.emplace_back(fadeIn, peak, slope, slope);
  }
  if (fadeOut != 0) {
    const float start = total - fadeOut;
    const float slope = -peak / fadeOut;
    // Fades that meet share one key: with peak 2, total 1 and 0.5 each way, the key at 0.5 keeps
    // its in tangent of 4 and only its out tangent becomes -4.
    if (fadeIn == 0 || fadeIn != start)
      keys.emplace_back(start, peak, slope, slope);
    else
      keys.back().outTangent = slope;
    keys.emplace_back(total, 0, slope, slope);
  }
  return keys;
}

void EffectLightsFade::Awake() {
  auto obj = gameObject();
  if (!obj) return;
  dynamicLight = obj->GetComponent<host::Light>();
  if (!dynamicLight || obj->GetComponent<host::Animation>()) return;
  const float peak = dynamicLight->intensity();
  auto anim = obj->AddComponent<host::Animation>();
  if (!anim) return;
  fadeInTime = std::clamp(fadeInTime, 0.0f, std::max(totalTime, 0.0f));
  fadeOutTime = std::clamp(fadeOutTime, 0.0f, std::max(totalTime, 0.0f));
  if (fadeInTime + fadeOutTime > totalTime) fadeInTime = 0;
  auto clip = host::AnimationClip::Create("light_fade", 0);
  clip->SetCurve<host::Light>(
      "", "m_Intensity", host::AnimationCurve(FadeKeys(peak, totalTime, fadeInTime, fadeOutTime)));
  anim->SetClip(clip);
  anim->AddClip(clip, "light_fade");
  // The clip is set after the Animation was added, so the object is switched off and on to enable
  // it again with the clip in place.
  obj->SetActive(false);
  obj->SetActive(true);
}

bool EffectLightsFade::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const auto data = host::TemplateAssets::ParseData(arg, "EffectLightsFade");
  for (auto [key, field] :
       {std::pair{"totalTime", &totalTime}, std::pair{"fadeInTime", &fadeInTime},
        std::pair{"fadeOutTime", &fadeOutTime}})
    if (auto it = data.find(key); it != data.end() && it->is_number()) *field = it->get<float>();
  return true;
}

}  // namespace orv
