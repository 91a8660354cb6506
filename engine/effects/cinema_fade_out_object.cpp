/*
 * Fades the alpha in the materials' "_Color" linearly over time. Start collects the materials,
 * switches their shader and writes the first alpha; Update advances the clock and writes the
 * interpolated alpha until the duration is reached. SetArg rewinds the fade and can start a
 * finished one again.
 */
#include "engine/effects/cinema_fade_out_object.h"

#include "engine/effects/cinema_model_materials.h"
#include "host/loop/time.h"
#include "host/render/shader.h"
#include "host/scene/template_assets.h"

namespace orv {

void CinemaFadeOutObject::SetArg(float beginAlpha, float endAlpha, float duration) {
  mBeginAlpha = beginAlpha;
  mEndAlpha = endAlpha;
  mDuration = duration;
  mCurAlpha = beginAlpha;
  mCurDuration = 0;
  // mOpened tells a running fade from a finished one, so new arguments in mid-fade only rewind it.
  if (!mOpened) SetEnabled(true);
  mOpened = true;
}

void CinemaFadeOutObject::WriteAlpha(float alpha) {
  // Only alpha varies; red, green and blue come from mOriginalColor, not from the material.
  const host::Color c(mOriginalColor.r, mOriginalColor.g, mOriginalColor.b, alpha);
  for (const auto& m : materials)
    if (m) m->SetColor("_Color", c);
}

void CinemaFadeOutObject::Start() {
  if (materials.empty()) materials = CollectCinemaModelMaterials(gameObject());
  auto shader = host::Shader::Find("K7/Character/Unlit/Transparent");
  for (const auto& m : materials)
    if (m && shader) m->SetShader(shader);
  WriteAlpha(mBeginAlpha);
}

void CinemaFadeOutObject::Update() {
  mCurDuration += host::Time::deltaTime();
  // Leaving here also keeps a duration of 0 from reaching the division below.
  if (mCurDuration >= mDuration) {
    SetEnabled(false);
    mOpened = false;
    return;
  }
  // From 1 to 0 over 2 seconds, 0.5 seconds in gives 1 + 0.25 * -1 = 0.75.
  mCurAlpha = mBeginAlpha + mCurDuration / mDuration * (mEndAlpha - mBeginAlpha);
  WriteAlpha(mCurAlpha);
}

bool CinemaFadeOutObject::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const auto data = host::TemplateAssets::ParseData(arg, "CinemaFadeOutObject");
  for (auto [key, field] : {std::pair{"mBeginAlpha", &mBeginAlpha},
                            std::pair{"mEndAlpha", &mEndAlpha}, std::pair{"mDuration", &mDuration}})
    if (auto it = data.find(key); it != data.end() && it->is_number()) *field = it->get<float>();
  return true;
}

}  // namespace orv
