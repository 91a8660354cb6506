/*
 * Start builds a child with a camera and a projector, and one temporary texture joins them: the
 * camera renders into it and the projector's material reads it. LateUpdate makes that texture when
 * it is missing and moves the child with the main camera; OnDisable gives it back, so the next
 * enabled late step makes a new one. The mask setters store their value and also apply it if the
 * child exists, which lets scripts call them before Start.
 */
#include "engine/models/character_shadow.h"

#include "engine/effects/image_effect_manager.h"
#include "engine/foundation/common_proxy.h"
#include "engine/log/q_log.h"
#include "engine/models/kept_component.h"
#include "host/render/shader.h"
#include "host/scene/object.h"

namespace orv {

std::shared_ptr<CharacterShadow> CharacterShadow::CreateProjectShadow() {
  return KeptComponent<CharacterShadow>(ProjectorShadowObject, "ProjectShadowObj");
}

void CharacterShadow::SetTarget(const std::shared_ptr<ModelData>& target,
                                const host::Vector3& targetOffset, float forward) {
  m_targetModel = target;
  m_targetOffset = targetOffset;
  m_targetForward = forward;
}

void CharacterShadow::SetArg(float /*orthoSize*/, float /*castDis*/, float lightness, int texSize,
                             float offsetX, float offsetY) {
  m_lightness = lightness;
  m_textureSize = texSize;
  m_UVOffset = {offsetX, offsetY};
  const auto& m = ProjectorMaterial();
  m->SetFloat("_OffsetX", offsetX);
  m->SetFloat("_OffsetY", offsetY);
}

// Switching off runs OnDisable, which drops the target, so after switching on again SetTarget is
// needed before the child follows the main camera.
void CharacterShadow::SetActive(bool flag) {
  SetEnabled(flag);
  if (host::Alive(m_childTransform)) m_childTransform->gameObject()->SetActive(flag);
  if (flag && host::Alive(m_projectCom)) ApplyFalloff();
}

int CharacterShadow::GetShadowCullingMask() const {
  return host::Alive(m_child) ? m_child->cullingMask() : -1;
}

void CharacterShadow::SetShadowCullingMask(int mask) {
  // Stored as well as applied, because Start reads the field when it builds the camera; a mask set
  // earlier is not lost.
  m_cameraCullingLayer = mask;
  if (host::Alive(m_child)) m_child->SetCullingMask(mask);
}

int CharacterShadow::GetProjectIgnoreLayer() const {
  return host::Alive(m_projectCom) ? m_projectCom->ignoreLayers() : -1;
}

void CharacterShadow::SetProjectIgnoreLayer(int mask) {
  m_projectIgnoreLayers = mask;
  if (host::Alive(m_projectCom)) m_projectCom->SetIgnoreLayers(mask);
}

void CharacterShadow::SetLayerRecursive(const std::shared_ptr<host::Transform>& tr, int layer,
                                        int whereLayer) {
  if (!host::Alive(tr)) return;
  auto go = tr->gameObject();
  // A layer that does not match leaves this object alone but does not stop the descent: with
  // `whereLayer` 0 and `layer` 8, a parent on layer 3 stays there while its child on layer 0 moves
  // to 8.
  if (go->layer() == whereLayer) go->SetLayer(layer);
  for (const auto& child : tr->children()) SetLayerRecursive(child->transform(), layer, whereLayer);
}

// Made on first use, since SetArg may need the material before Start has run.
const std::shared_ptr<host::Material>& CharacterShadow::ProjectorMaterial() {
  if (!m_ProjectorMaterial)
    m_ProjectorMaterial =
        host::Material::Create(host::Shader::Find("K7/ModelEffect/ProjectorMultiply"));
  return m_ProjectorMaterial;
}

void CharacterShadow::ApplyFalloff() {
  // A failed load leaves the field null, so the next call tries again. Clamping keeps the fall-off
  // from repeating outside the texture's edges.
  if (!m_fadeoutTexture) m_fadeoutTexture = CommonProxy::LoadTexture("textures/fadeout.png");
  if (m_fadeoutTexture) m_fadeoutTexture->SetWrapMode(host::TextureWrapMode::Clamp);
  ProjectorMaterial()->SetTexture("_FalloffTex", m_fadeoutTexture);
}

void CharacterShadow::Start() {
  auto child = host::SceneObject::Create("ChildCamProjector");
  m_childTransform = child->transform();
  m_child = child->AddComponent<host::Camera>();
  m_child->SetClearFlags(host::CameraClearFlags::SolidColor);
  m_child->SetBackgroundColor(host::Color(0, 0, 0, 0));
  // The stored mask starts at 0, which selects no layer, so the camera draws nothing until a mask
  // is set.
  m_child->SetCullingMask(m_cameraCullingLayer);
  m_child->SetOrthographic(true);
  m_child->SetUseOcclusionCulling(false);
  if (auto raw = host::Shader::Find("K7/ModelEffect/RawModel"))
    m_child->SetReplacementShader(raw, "");

  m_projectCom = child->AddComponent<host::Projector>();
  m_projectCom->SetOrthographic(true);
  m_projectCom->SetAspectRatio(m_child->aspect());
  m_projectCom->SetIgnoreLayers(m_projectIgnoreLayers);
  m_projectCom->SetMaterial(ProjectorMaterial());
  ApplyFalloff();
  // The field can be used directly here because ProjectorMaterial() has filled it above. A
  // lightness of 0.5 gives the grey (0.5, 0.5, 0.5).
  m_ProjectorMaterial->SetColor("_Color", host::Color(m_lightness, m_lightness, m_lightness, 1));

  m_childTransform->SetParent(transform(), false);
  m_childTransform->SetLocalPosition({0, 0, 0});
  m_childTransform->SetLocalRotation(host::Quaternion::identity());

  auto main = ImageEffectManager::GetMainCamera();
  if (!main) {
    QLog::LogWarning("Set Shadow camera clip plane failed! main camera is null !!");
    return;
  }
  m_child->SetOrthographicSize(main->orthographicSize());
  m_child->SetNearClipPlane(main->nearClipPlane());
  m_child->SetFarClipPlane(main->farClipPlane());
  // The projector takes the same size and clip planes as the camera, so the texture is cast over
  // the area it was rendered from.
  m_projectCom->SetOrthographicSize(main->orthographicSize());
  m_projectCom->SetNearClipPlane(main->nearClipPlane());
  m_projectCom->SetFarClipPlane(main->farClipPlane());
  // A quarter turn about X points the forward axis straight down.
  m_childTransform->SetEulerAngles({90, 0, 0});
}

void CharacterShadow::LateUpdate() {
  if (!host::Alive(m_child) || !host::Alive(m_projectCom)) return;
  if (!m_shadowmap) {
    // An aspect of no size (a screen not set up yet) would give no height at all.
    const float aspect = m_projectCom->aspectRatio() > 0 ? m_projectCom->aspectRatio() : 1.0f;
    // A texture size of 512 with an aspect of 2 gives a height of 256, matching the projector's
    // shape.
    const int height = static_cast<int>(m_textureSize / aspect);
    const auto format = host::RenderTexture::SupportsFormat(host::RenderTextureFormat::RGB565)
                            ? host::RenderTextureFormat::RGB565
                            : host::RenderTextureFormat::ARGB32;
    m_shadowmap = host::RenderTexture::GetTemporary(m_textureSize, height, 0, format,
                                                    host::FilterMode::Bilinear, 2);
    m_shadowmap->SetIsPowerOfTwo(true);
    m_shadowmap->SetWrapMode(host::TextureWrapMode::Clamp);
    m_child->SetTargetTexture(m_shadowmap);
    ProjectorMaterial()->SetTexture("_ShadowTex", m_shadowmap);
  }
  // The texture is made before this test, so it exists even without a target; only the following
  // waits for one.
  if (!m_targetModel) return;
  auto main = ImageEffectManager::GetMainCamera();
  if (!main) return;
  m_childTransform->SetPosition(main->transform()->position());
  // Copied in each followed step, so camera and projector keep covering the same area when the
  // main camera's size changes.
  m_child->SetOrthographicSize(main->orthographicSize());
  m_projectCom->SetOrthographicSize(main->orthographicSize());
}

void CharacterShadow::OnDisable() {
  // The camera and the active render target let go of the texture before it returns to the pool,
  // where it may be handed to another user.
  if (host::Alive(m_child)) m_child->SetTargetTexture(nullptr);
  host::RenderTexture::SetActive(nullptr);
  if (m_shadowmap) {
    host::RenderTexture::ReleaseTemporary(m_shadowmap);
    m_shadowmap = nullptr;
  }
  m_targetModel = nullptr;
}

void CharacterShadow::OnDestroy() {
  // The static is cleared only by the component on the registered object, so destroying a clone
  // elsewhere does not make the real shadow object forgotten.
  if (ProjectorShadowObject.get() == sceneObject()) ProjectorShadowObject = nullptr;
}

}  // namespace orv
