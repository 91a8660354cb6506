/*
 * Opening the shadow publishes colour and light direction as global shader values and sets up a
 * second camera beside the main one; LateUpdate then keeps that camera's position and the receiver
 * matrix current. The object, camera and on/off flag are static state shared with the screen
 * effects. CreatePlaneShadow supplies the component on which OpenPlaneShadow is called.
 */
#include "engine/models/character_plane_shadow.h"

#include "engine/effects/image_effect_manager.h"
#include "engine/foundation/common_const.h"
#include "engine/log/q_log.h"
#include "engine/models/kept_component.h"
#include "engine/platform/hard_ware_quality.h"
#include "host/render/shader.h"
#include "host/scene/object.h"
#include "host/scene/transform.h"

namespace orv {

namespace {

// True when `t`'s world matrix differs from the one seen last time (or none was seen); the seen
// matrix becomes the current one.
bool Changed(const host::Transform& t, std::optional<host::Matrix4x4>& seen) {
  const host::Matrix4x4 now = t.localToWorldMatrix();
  if (seen && *seen == now) return false;
  seen = now;
  return true;
}

}  // namespace

std::shared_ptr<CharacterPlaneShadow> CharacterPlaneShadow::CreatePlaneShadow() {
  return KeptComponent<CharacterPlaneShadow>(planeShadowObject, "planeShadowCamera");
}

bool CharacterPlaneShadow::OpenPlaneShadow(bool enable, const host::Color& shadowColor,
                                           const host::Vector4& lightDir, int layer,
                                           const std::shared_ptr<ModelData>& model) {
  if (!HardWareQuality::SupportStencilBuffer()) return false;
  EnabledShadow = enable;
  // Closing only deactivates the object; the camera and its replacement shader stay for the next
  // opening, which then has just the mask to set.
  if (!enable) {
    gameObject()->SetActive(false);
    return true;
  }
  SetEnabled(true);
  gameObject()->SetActive(true);
  mTargetModeldata = model;
  mShadowColor = shadowColor;
  host::Shader::SetGlobalColor("_ShadowColor", shadowColor);
  mLightDir = lightDir.normalized();
  host::Shader::SetGlobalVector("_LightDirection", mLightDir);
  CreateShadowCamera(layer);
  return true;
}

// `layer` is handed over as a culling mask, a set of layer bits, and not as a single layer number.
void CharacterPlaneShadow::CreateShadowCamera(int layer) {
  if (host::Alive(PlaneShadowCam)) {
    PlaneShadowCam->SetCullingMask(layer);
    return;
  }
  auto main = ImageEffectManager::GetMainCamera();
  if (!main) {
    QLog::LogWarning("Open scene plane shadow failed, main camera is null.");
    return;
  }
  auto go = gameObject();
  PlaneShadowCam = go->GetComponent<host::Camera>();
  if (!PlaneShadowCam) PlaneShadowCam = go->AddComponent<host::Camera>();
  go->transform()->SetParent(main->transform()->parent());
  // The copy comes before the setters below, which replace the main camera's depth, clear flags
  // and mask; in the other order the copy would overwrite them.
  PlaneShadowCam->CopyFrom(*main);
  PlaneShadowCam->SetDepth(static_cast<float>(CommonConst::PlaneShadowCameraDepth));
  // Without clearing, the shadows are drawn over the picture that is already there.
  PlaneShadowCam->SetClearFlags(host::CameraClearFlags::Nothing);
  PlaneShadowCam->SetCullingMask(layer);
  auto shader = host::Shader::Find("K7/ModelEffect/ScenePlaneShadow");
  if (!shader) {
    QLog::LogWarning("Open scene plane shadow failed, plane shadow shader is null !");
    return;
  }
  PlaneShadowCam->SetReplacementShader(shader, "");
}

void CharacterPlaneShadow::DestroyShadowCamera() {
  if (host::Alive(PlaneShadowCam)) host::Object::Destroy(PlaneShadowCam->gameObject());
  // Both statics are emptied so that a later CreatePlaneShadow does not find the destroyed object.
  PlaneShadowCam = nullptr;
  planeShadowObject = nullptr;
}

void CharacterPlaneShadow::Clear() {
  DestroyShadowCamera();
  mTargetModeldata = nullptr;
  EnabledShadow = false;
}

void CharacterPlaneShadow::LateUpdate() {
  if (!EnabledShadow) return;
  if (World2ReceiverId == -1) World2ReceiverId = host::Shader::PropertyToID("_World2Receiver");
  auto root = mTargetModeldata ? mTargetModeldata->GetRootObj() : nullptr;
  auto main = ImageEffectManager::GetMainCamera();
  // Changed stores the matrix it compares, so it is tested last: while the camera or the root is
  // missing nothing is marked as seen, and a first sighting still counts as a change.
  if (main && root && Changed(*main->transform(), seen_camera_))
    transform()->SetPosition(main->transform()->position());
  if (root && Changed(*root->transform(), seen_root_))
    host::Shader::SetGlobalMatrix("_World2Receiver", root->transform()->worldToLocalMatrix());
}

}  // namespace orv
