#include "engine/effects/cinema_image_effect.h"

#include "host/scene/object.h"
#include "host/system/system_info.h"

namespace orv {

const std::shared_ptr<host::Material>& CinemaImageEffect::material() {
  if (!mMaterial && shader) {
    mMaterial = host::Material::Create(shader);
    mMaterial->SetHideFlags(static_cast<host::HideFlags>(61));
  }
  return mMaterial;
}

bool CinemaImageEffect::CheckSupport() {
  return host::SystemInfo::supportsImageEffects() && shader && shader->isSupported();
}

void CinemaImageEffect::Start() {
  if (!CheckSupport()) SetEnabled(false);
}

void CinemaImageEffect::ReleaseMaterial() {
  if (mMaterial) host::Object::DestroyImmediate(mMaterial);
  mMaterial.reset();
}

void CinemaImageEffect::OnDisable() { ReleaseMaterial(); }

}  // namespace orv
