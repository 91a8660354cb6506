#pragma once
// PlaneShadowCamera: the state of the planar character shadows that the screen effects share: the
// shadow object and its camera, whether the shadows are on, and whether the post effects render
// the shadow camera. CharacterPlaneShadow (models) makes and drives them and derives from this
// class, so they are its statics too. The screen effects that redirect the main camera ask
// whether the shadows are on and render the shadow camera once into their own texture
// (HandlePlaneShadowCamForPostEffect), enabling PlaneShadowCam again when they end.
//
// Ownership: the statics point at the one shadow object and its camera (the object owns the
// camera) until CharacterPlaneShadow::DestroyShadowCamera. Main thread only.
#include <memory>

#include "host/render/camera.h"
#include "host/render/render_texture.h"
#include "host/scene/scene_object.h"

namespace orv {

class PlaneShadowCamera {
 public:
  static inline std::shared_ptr<host::SceneObject> planeShadowObject;
  static inline std::shared_ptr<host::Camera> PlaneShadowCam;
  static inline bool OpenHandlePostEffect = true;
  static inline bool EnabledShadow = false;

  // The camera while its object is active and the camera is enabled; else none.
  static std::shared_ptr<host::Camera> GetPlaneShadowCamera();
  static bool GetOpenPlaneShadow() { return EnabledShadow; }
  // Renders the shadow camera once into `tex` and leaves it disabled.
  static void HandlePlaneShadowCamForPostEffect(const std::shared_ptr<host::RenderTexture>& tex);

 protected:
  // Only as the base of CharacterPlaneShadow.
  PlaneShadowCamera() = default;
};

}  // namespace orv
