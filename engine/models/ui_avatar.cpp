/*
 * Shows a model inside a UI texture by filming it with an orthographic camera of its own into a
 * temporary render texture. Construction takes the render texture and runs InitAvatar, SetAvatar
 * and InitAvatarCamera; AvatarSnapshotUpdate then connects camera, render texture and UI texture.
 * In clone mode the view films its own copy, otherwise the model's live object. Dragging records
 * the angles and SetAvatarAnimation the clip name, and RefreshAvatar applies both again after
 * fetching the model anew. Destroy ends the view through Clear, which gives back the render
 * texture and the camera.
 */
#include "engine/models/ui_avatar.h"

#include "engine/foundation/common_const.h"
#include "engine/models/anim_manager.h"
#include "engine/models/model_data.h"
#include "engine/models/model_data_manager.h"
#include "host/anim/animation.h"
#include "host/render/skinned_mesh_renderer.h"
#include "host/scene/transform.h"

namespace orv {

UIAvatar::UIAvatar(ModelPtr model, std::shared_ptr<UGUITexture> tx, int w, int h, bool clone_,
                   const host::Vector3& pos, int /*depthBuffer*/)
    : texture(std::move(tx)),
      entity(std::move(model)),
      layer(CommonConst::AvatarLayer),
      entityid(entity ? entity->GetId() : 0),
      clone(clone_),
      position(pos) {
  // This comes from the temporary pool, so Clear hands it back with ReleaseTemporary instead of
  // destroying it.
  renderTexture = host::RenderTexture::GetTemporary(w, h, 16, host::RenderTextureFormat::ARGB32);
  InitAvatar(entity);
}

bool UIAvatar::InitAvatar(const ModelPtr& model) {
  if (!model || !host::Alive(model->GetInstance()->InstanceObject())) return false;
  ObjectPtr obj;
  if (clone) {
    obj = model->GetCurrentScenodeCopy();
    if (!obj) return false;
    obj->SetName("avatar");
  } else {
    obj = model->GetInstance()->InstanceObject();
    // A refresh can pass in a different model object for the same id, and later position, rotation
    // and animation calls must reach that one.
    entity = model;
  }
  SetAvatar(obj);
  return true;
}

bool UIAvatar::SetAvatar(const ObjectPtr& obj) {
  // Only a copy belongs to the view, so only a copy is destroyed here; the comparison spares it
  // when the same object is set again.
  if (clone && host::Alive(gameObj) && gameObj != obj) host::Object::Destroy(gameObj);
  gameObj = obj;
  if (!host::Alive(gameObj)) return false;
  gameObj->SetLayer(layer);
  if (OwnsPlacement())
    gameObj->transform()->SetPosition(position);
  else
    entity->SetPosition(position);
  // One bone per vertex makes joints crease sharply, so that setting is raised to two; other
  // settings stay as they are.
  if (auto skin = gameObj->GetComponentInChildren<host::SkinnedMeshRenderer>(true);
      skin && skin->quality() == host::SkinQuality::Bone1)
    skin->SetQuality(host::SkinQuality::Bones2);
  // Runs after the placement above, because the camera position is derived from where the avatar
  // stands.
  InitAvatarCamera();
  return true;
}

bool UIAvatar::InitAvatarCamera() {
  if (!host::Alive(avatarCamera)) {
    auto go = host::SceneObject::Create("UIAvatarCamera");
    avatarCamera = go->AddComponent<host::Camera>();
  }
  // Alpha 0 keeps the texture transparent wherever the model does not cover it.
  InitlizeCameraParam(host::Color(0, 0, 0, 0));
  return true;
}

void UIAvatar::InitlizeCameraParam(const host::Color& clearColor) {
  if (!host::Alive(avatarCamera)) return;
  avatarCamera->SetClearFlags(host::CameraClearFlags::SolidColor);
  avatarCamera->SetBackgroundColor(clearColor);
  avatarCamera->SetDepth(-1);
  avatarCamera->SetOrthographic(true);
  avatarCamera->SetAspect(1);
  avatarCamera->SetOrthographicSize(orthographicSize);
  // An orthographic camera may have a near plane behind it; this range keeps the model from being
  // clipped although the camera is only one unit away in depth.
  avatarCamera->SetNearClipPlane(-100);
  avatarCamera->SetFarClipPlane(100);
  auto t = avatarCamera->transform();
  // For an avatar at (5, 0, 2) the camera goes to (5, 1, 3), and the half turn below makes it look
  // back along negative z.
  if (host::Alive(gameObj))
    t->SetPosition(gameObj->transform()->position() + host::Vector3(0, 1, 1));
  t->SetLocalEulerAngles({0, 180, 0});
  avatarCamera->SetAllowMSAA(false);
}

void UIAvatar::AvatarSnapshotUpdate() {
  if (!host::Alive(texture)) return;
  if (host::Alive(avatarCamera)) avatarCamera->SetTargetTexture(renderTexture);
  texture->SetTexturex(renderTexture);
}

void UIAvatar::SetDragEvent(bool drag) {
  if (!drag) {
    if (host::Alive(eventListener)) host::Object::DestroyImmediate(eventListener);
    eventListener = nullptr;
    return;
  }
  if (!host::Alive(texture)) return;
  eventListener = UGUIEventListener::Get(texture->gameObject());
  // The listener sits on the UI object and can outlast the view, so the handlers hold a weak
  // pointer and do nothing once the view is gone. This needs the view to be owned by a shared
  // pointer.
  std::weak_ptr<UIAvatar> self = weak_from_this();
  eventListener->SetDragHandler(
      [self](const auto&, const ObjectPtr& obj, const host::Vector3& delta) {
        if (auto view = self.lock()) view->OnDrag(obj, delta);
      },
      0);
  eventListener->SetPressedHandler(
      [self](const auto&, const ObjectPtr& obj, bool pressed) {
        if (auto view = self.lock()) view->Pressed(obj, pressed);
      },
      0, true);
}

void UIAvatar::OnDrag(const ObjectPtr&, const host::Vector3& delta) {
  if (!canRotate || !host::Alive(gameObj)) return;
  // One unit of drag is one degree: a delta.x of 12 gives -12 with reverseRotate 1 and 12 with -1.
  const float angle = -(delta.x * static_cast<float>(reverseRotate));
  if (OwnsPlacement())
    gameObj->transform()->Rotate(host::Vector3::up(), angle, host::Space::World);
  else
    entity->SetRotateZ(angle);
  // Read back after either branch, so RefreshAvatar can restore the facing on a new object.
  currentEuler = gameObj->transform()->eulerAngles();
}

bool UIAvatar::SetAvatarAnimation(const std::string& aniName, host::WrapMode mode) {
  if (!host::Alive(gameObj)) return false;
  auto animation = gameObj->GetComponent<host::Animation>();
  if (!animation) return false;
  if (OwnsPlacement()) {
    animation->Play(aniName);
    animation->SetWrapMode(mode);
  } else {
    entity->SetAnimation(aniName, mode, EAnimCrossFadeType::Default, 0);
  }
  currentAnimationName = aniName;
  return true;
}

bool UIAvatar::RefreshAvatar() {
  auto model = ModelDataManager::Instance().GetModelData(entityid);
  if (!model) return false;
  InitAvatar(model);
  // A copy is turned on its own, like a drag turns it: the game's model keeps its facing.
  if (!OwnsPlacement())
    entity->SetRotateByEuler(currentEuler);
  else if (host::Alive(gameObj))
    gameObj->transform()->SetEulerAngles(currentEuler);
  // The clip is restarted in a loop, whatever wrap mode it was first played with.
  SetAvatarAnimation(currentAnimationName, host::WrapMode::Loop);
  return true;
}

void UIAvatar::SetCameraPosition(const host::Vector3& offset) {
  // World space keeps the camera's half turn from flipping the offset. Offsets add up until the
  // next SetAvatar places the camera again.
  if (host::Alive(avatarCamera)) avatarCamera->transform()->Translate(offset, host::Space::World);
}

void UIAvatar::Destroy() {
  Destroying = true;
  if (host::Alive(gameObj)) {
    // The model's own object is only let go below, since the game still uses it.
    if (clone) host::Object::Destroy(gameObj);
    entity = nullptr;
    gameObj = nullptr;
  }
  Clear();
}

void UIAvatar::Clear() {
  if (renderTexture) {
    host::RenderTexture::ReleaseTemporary(renderTexture);
    renderTexture = nullptr;
  }
  host::RenderTexture::SetActive(nullptr);
  if (host::Alive(avatarCamera)) {
    avatarCamera->SetTargetTexture(nullptr);
    host::Object::Destroy(avatarCamera->gameObject());
  }
  avatarCamera = nullptr;
}

void UIAvatar::DestroyFromMgr() {
  auto self = weak_from_this().lock();
  // The local shared pointer keeps the view alive during the callback, even if the manager drops
  // its own reference. A view without a shared owner or a callback destroys itself directly.
  if (manager_destroy_ && self)
    manager_destroy_(self);
  else
    Destroy();
}

}  // namespace orv
