/*
 * Manages the effect material's lifetime and decides at start whether a component may stay
 * enabled. The material is made on demand by MakeEffectMaterial, and both OnDisable and OnDestroy
 * end in ReleaseMaterial. CallEndCallBack is the separate one-shot path for Lua callbacks.
 */
#include "engine/effects/image_effect_base.h"

#include <utility>

#include "engine/log/q_log.h"
#include "engine/platform/hard_ware_quality.h"
#include "host/lua/stack.h"
#include "host/scene/object.h"

namespace orv {

void CallEndCallBack(host::lua::FunctionRef& slot) {
  host::lua::FunctionRef callback = std::move(slot);
  slot = {};
  callback.Call();
  callback.Release();
}

const std::shared_ptr<host::Material>& MakeEffectMaterial(
    const std::shared_ptr<host::Shader>& shader, std::shared_ptr<host::Material>& slot) {
  // A destroyed material can still be held by its pointer, so liveness is tested, not just null.
  if (!host::Alive(slot)) {
    slot.reset();
    if (shader) {
      slot = host::Material::Create(shader);
      slot->SetHideFlags(host::HideFlags::HideAndDontSave);
    }
  }
  return slot;
}

void ReleaseEffectMaterial(std::shared_ptr<host::Material>& slot) {
  if (host::Alive(slot)) host::Object::DestroyImmediate(slot);
  slot.reset();
}

bool ImageEffectBase::CheckSupport() {
  // The null test must come before isSupported, which dereferences the shader. This exit logs
  // nothing.
  if (!HardWareQuality::SupportImageEffects() || !shader) {
    SetEnabled(false);
    return false;
  }
  if (!shader->isSupported()) {
    SetEnabled(false);
    QLog::LogWarning("Shader is not supported !!! shader = {0}", shader->name());
    return false;
  }
  return true;
}

void ImageEffectBase::Start() { CheckSupport(); }

void ImageEffectBase::OnDisable() { ReleaseMaterial(); }

void ImageEffectBase::OnDestroy() { ReleaseMaterial(); }

}  // namespace orv
