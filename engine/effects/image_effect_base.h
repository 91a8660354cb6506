#pragma once
// ImageEffectBase: the base of the full-screen effects that work as blits from the camera's
// finished frame. It holds the effect's shader (set by the derived class before the start check),
// makes its material from it on first use (not saved, hidden) and destroys that material at once
// whenever the component is disabled or destroyed, so a disabled effect holds none. The start
// check disables the component on a device without image effects, without a shader, or with a
// shader the device cannot run (warned). Derived classes choose whether their start runs it.
// Main thread only.
#include <memory>

#include "host/lua/ref.h"
#include "host/render/material.h"
#include "host/render/shader.h"
#include "host/scene/component.h"

namespace orv {

// Lengths and sizes from the game logic that the effects divide by are at least these.
inline constexpr float kMinEffectSeconds = 1e-4f;
inline constexpr int kMinEffectCount = 1;

// Calls the Lua callback in `slot` once and drops it. The slot is emptied first, so the callback
// may put a new one there (a finished effect started again).
void CallEndCallBack(host::lua::FunctionRef& slot);

// The material of a full-screen effect in `slot`: when the slot is empty or its material was
// destroyed, a new one made from `shader` (none without a shader), not saved and hidden.
const std::shared_ptr<host::Material>& MakeEffectMaterial(
    const std::shared_ptr<host::Shader>& shader, std::shared_ptr<host::Material>& slot);
// Destroys the slot's material at once and empties the slot.
void ReleaseEffectMaterial(std::shared_ptr<host::Material>& slot);

class ImageEffectBase : public host::Component {
 public:
  std::shared_ptr<host::Shader> shader;

  ImageEffectBase() = default;

  const std::shared_ptr<host::Material>& material() {
    return MakeEffectMaterial(shader, mMaterial);
  }

  // The start check.
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // A copy shares the shader and makes its own material.
  ImageEffectBase(const ImageEffectBase& other) : Component(other), shader(other.shader) {}

  // Disables the component and answers false when it cannot run here.
  bool CheckSupport();
  virtual void ReleaseMaterial() { ReleaseEffectMaterial(mMaterial); }

  std::shared_ptr<host::Material> mMaterial;
};

}  // namespace orv
