/*
 * Prepares the object's camera for drawing the UI on first use and stretches its rectangle over
 * the parent. CurrentCamera leads to InitlizeCamera until a camera is found, and SetClearFlags
 * goes through it, so the first setup does not overwrite the flags given.
 */
#include "engine/ui/ugui_camera.h"

#include "host/scene/layer_mask.h"
#include "host/scene/scene_object.h"

namespace orv {

std::shared_ptr<host::Camera> UGUICamera::CurrentCamera() {
  if (!host::Alive(gameObject())) return nullptr;
  if (!m_CurrentCamera) InitlizeCamera();
  return m_CurrentCamera;
}

void UGUICamera::InitlizeCamera() {
  auto go = gameObject();
  if (!host::Alive(go)) return;
  m_CurrentCamera = go->GetComponent<host::Camera>();
  rectTransform = std::dynamic_pointer_cast<host::RectTransform>(go->transform());
  if (m_CurrentCamera) {
    auto& c = *m_CurrentCamera;
    c.SetClearFlags(host::CameraClearFlags::Depth);
    const int ui = host::LayerMask::NameToLayer("UI");
    // A mask has one bit per layer: index 5 gives 32. A negative index means no such layer and
    // must not be shifted; the camera then sees nothing.
    c.SetCullingMask(ui >= 0 ? 1 << ui : 0);
    c.SetOrthographic(true);
    c.SetNearClipPlane(-100);
    c.SetFarClipPlane(100);
    go->SetTag(go->name());
    c.SetRenderingPath(host::RenderingPath::VertexLit);
    c.SetAllowHDR(false);
    c.SetUseOcclusionCulling(false);
    c.SetAllowMSAA(false);
  }
  AdaptiveScreen();
}

void UGUICamera::AdaptiveScreen() {
  // Null until InitlizeCamera has run, so an earlier call does nothing.
  if (!rectTransform) return;
  auto& r = *rectTransform;
  r.SetLocalPosition(host::Vector3::zero());
  r.SetSizeDelta(host::Vector2::zero());
  r.SetAnchors({0, 0}, {1, 1});
  r.SetPivot({0.5f, 0.5f});
  r.SetLocalRotation(host::Quaternion::identity());
  r.SetLocalScale(host::Vector3::one());
}

void UGUICamera::SetClearFlags(host::CameraClearFlags flags) {
  if (auto c = CurrentCamera()) c->SetClearFlags(flags);
}

std::vector<host::RequiredComponent> UGUICamera::RequiredComponents() const {
  return {host::Requires<host::RectTransform>(), host::Requires<host::Camera>()};
}

bool UGUICamera::ConflictsWith(const Component& existing) const {
  return host::IsKind<UGUICamera>(existing);
}

}  // namespace orv
