/*
 * Ties an effect's material to its shader and enabled state: Start turns the component off when
 * CheckSupport fails, and OnDisable releases the material, which the next material() call requests
 * again.
 */
#include "engine/effects/cinema_image_effect.h"

#include "engine/effects/image_effect_base.h"
#include "host/system/system_info.h"

namespace orv {

const std::shared_ptr<host::Material>& CinemaImageEffect::material() {
  return MakeEffectMaterial(shader, mMaterial);
}

bool CinemaImageEffect::CheckSupport() {
  return host::SystemInfo::supportsImageEffects() && shader && shader->isSupported();
}

void CinemaImageEffect::Start() {
  if (!CheckSupport()) SetEnabled(false);
}

void CinemaImageEffect::ReleaseMaterial() { ReleaseEffectMaterial(mMaterial); }

void CinemaImageEffect::OnDisable() { ReleaseMaterial(); }

}  // namespace orv
