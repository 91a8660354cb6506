#pragma once
// CharacterPlaneShadow: the planar character shadows. A second camera on the object
// "planeShadowCamera" copies the main camera and renders the chosen layers with the plane-shadow
// replacement shader; global shader values carry the shadow colour, the light direction and the
// receiving model's world-to-local matrix. The camera state the screen effects share (the
// object, the camera, whether the shadows are on) is the effects floor's PlaneShadowCamera, whose
// statics are this class's too.
//
// Nothing in the engine or its scripts opens it, so it normally stays off.
//
// Ownership: the one shadow object survives scene loads and carries the component and its
// camera; the statics point at them until DestroyShadowCamera. Main thread only.
#include <memory>
#include <optional>

#include "engine/effects/plane_shadow_camera.h"
#include "engine/models/model_data.h"
#include "host/math/color.h"
#include "host/math/matrix4x4.h"
#include "host/math/vector4.h"
#include "host/render/camera.h"
#include "host/render/render_texture.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"

namespace orv {

class CharacterPlaneShadow : public host::Component, public PlaneShadowCamera {
 public:
  static inline int World2ReceiverId = -1;

  host::Color mShadowColor;
  std::shared_ptr<ModelData> mTargetModeldata;
  host::Vector4 mLightDir;

  // The component of the shadow object, made (and kept across scene loads) when missing.
  static std::shared_ptr<CharacterPlaneShadow> CreatePlaneShadow();
  // False, changing nothing, without a stencil buffer on the device.
  bool OpenPlaneShadow(bool enable, const host::Color& shadowColor, const host::Vector4& lightDir,
                       int layer, const std::shared_ptr<ModelData>& model);
  // An existing camera only takes the new culling mask.
  void CreateShadowCamera(int layer);
  // Destroys the shadow object (with its camera) and forgets both.
  void DestroyShadowCamera();
  void Clear();

  void LateUpdate() override;
  void OnDestroy() override { Clear(); }
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<CharacterPlaneShadow>(*this);
  }

 private:
  // What the main camera's and the root's transforms were when last seen: a transform "reports a
  // change" when it differs (or was never seen).
  std::optional<host::Matrix4x4> seen_camera_;
  std::optional<host::Matrix4x4> seen_root_;
};

}  // namespace orv
