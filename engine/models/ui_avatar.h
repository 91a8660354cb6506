#pragma once
// A 3D model shown inside the interface: the model (or, with `clone`, a copy of its current
// object) stands at a stage position away from the world, a camera of its own ("UIAvatarCamera",
// orthographic) renders it into a temporary render texture, and a texture widget shows that
// texture once AvatarSnapshotUpdate has bound it. A drag over the widget turns the model.
//
// The avatar manager builds and ends views (DestroyFromMgr goes through it once it is installed);
// Lua drives them through the bindings.
//
// Ownership: the view owns its camera object, its temporary texture and, with `clone`, its copy;
// the model and its own object belong to the game. The pointer handlers hold the view weakly.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "engine/models/model_data.h"
#include "engine/ui/ugui_event_listener.h"
#include "engine/ui/ugui_texture.h"
#include "host/anim/animation_clip.h"
#include "host/math/color.h"
#include "host/math/vector3.h"
#include "host/render/camera.h"
#include "host/render/render_texture.h"
#include "host/scene/scene_object.h"

namespace orv {

class UIAvatar : public std::enable_shared_from_this<UIAvatar> {
 public:
  using ModelPtr = std::shared_ptr<ModelData>;
  using ObjectPtr = std::shared_ptr<host::SceneObject>;

  // Takes a w x h ARGB32 temporary texture with a 16-bit depth buffer (`depthBuffer` does not
  // change it), then InitAvatar(entity).
  UIAvatar(ModelPtr entity, std::shared_ptr<UGUITexture> tx, int w, int h, bool clone,
           const host::Vector3& pos, int depthBuffer);
  UIAvatar(const UIAvatar&) = delete;
  UIAvatar& operator=(const UIAvatar&) = delete;

  // False without a model or when its wrapper holds no object; with `clone` also when the model
  // gives no copy ("avatar"). Otherwise SetAvatar with the copy or the model's own object.
  bool InitAvatar(const ModelPtr& model);
  // Shows the object at the stage position (a copy shown before is destroyed) and sets the camera
  // up; false for a null object.
  bool SetAvatar(const ObjectPtr& obj);
  // Makes the camera object when there is none, then its settings with a transparent clear.
  bool InitAvatarCamera();
  void InitlizeCameraParam(const host::Color& clearColor);

  // The widget shows what the camera renders into the texture from now on.
  void AvatarSnapshotUpdate();
  // On: the widget's listener turns the model on drags while pressed. Off: the listener goes.
  void SetDragEvent(bool drag);
  void ReverseRotate(bool reverse) { reverseRotate = reverse ? -1 : 1; }
  // False without an object or a clip animation on it.
  bool SetAvatarAnimation(const std::string& aniName, host::WrapMode mode);
  // After the model was rebuilt: shows it again with the last rotation and animation; false
  // when the model is gone.
  bool RefreshAvatar();
  void SetCameraPosition(const host::Vector3& offset);

  // Ends the view: a copy is destroyed, the game's model object stays; then Clear.
  void Destroy();
  // Gives the texture back and destroys the camera object; the model object stays in place.
  void Clear();
  // Asks the avatar manager to destroy and unlist the view; without a manager installed, the view
  // is destroyed here (it is on no list).
  void DestroyFromMgr();
  using ManagerDestroy = std::function<void(const std::shared_ptr<UIAvatar>&)>;
  static void SetManagerDestroy(ManagerDestroy fn) { manager_destroy_ = std::move(fn); }

  // The pointer handlers.
  void Pressed(const ObjectPtr& obj, bool pressed) { canRotate = pressed; }
  void OnDrag(const ObjectPtr& obj, const host::Vector3& delta);

  const ModelPtr& GetEntity() const { return entity; }
  const std::shared_ptr<host::Camera>& GetAvatarCamera() const { return avatarCamera; }
  const std::shared_ptr<host::Camera>& GetRendererCamera() const { return avatarCamera; }
  const ObjectPtr& AvatarObject() const { return gameObj; }
  const std::shared_ptr<host::RenderTexture>& RenderTarget() const { return renderTexture; }
  const host::Vector3& CurrentEuler() const { return currentEuler; }
  bool IsDestroying() const { return Destroying; }
  void SetDestroying(bool on) { Destroying = on; }

 private:
  // The view turns and places its own object: without a model, or showing a copy.
  bool OwnsPlacement() const { return !entity || clone; }

  static inline ManagerDestroy manager_destroy_;

  std::shared_ptr<UGUITexture> texture;
  ObjectPtr gameObj;
  std::shared_ptr<host::Camera> avatarCamera;
  ModelPtr entity;
  std::shared_ptr<host::RenderTexture> renderTexture;
  int layer = 0;
  int entityid = 0;
  int reverseRotate = 1;
  float orthographicSize = 1.3f;
  bool clone = false;
  bool canRotate = false;
  std::string currentAnimationName;
  host::Vector3 position;
  host::Vector3 currentEuler;
  host::Color color = host::Color::white();
  std::shared_ptr<UGUIEventListener> eventListener;
  bool Destroying = false;
};

}  // namespace orv
