// What the scripts see of the model view: its construction and the calls that drive it.
#include "engine/models/ui_avatar.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {

// The quoted strings are the names scripts use, so changing one breaks its callers even if the C++
// method keeps its name.
void BindUIAvatar(host::lua::Binder& b) {
  using A = UIAvatar;
  // Destroy is not bound: a script ends a view through DestroyFromMgr, while Clear alone gives up
  // the texture and camera but leaves a cloned object standing. Both camera getters return the
  // same camera.
  b.Class<A>("UIAvatar")
      .Constructor<UIAvatar::ModelPtr, std::shared_ptr<UGUITexture>, int, int, bool, host::Vector3,
                   int>()
      .Property<&A::IsDestroying, &A::SetDestroying>("Destroying")
      .Method<&A::SetDragEvent>("SetDragEvent")
      .Method<&A::Clear>("Clear")
      .Method<&A::ReverseRotate>("ReverseRotate")
      .Method<&A::RefreshAvatar>("RefreshAvatar")
      .Method<&A::SetAvatarAnimation>("SetAvatarAnimation")
      .Method<&A::GetAvatarCamera>("GetAvatarCamera")
      .Method<&A::GetRendererCamera>("GetRendererCamera")
      .Method<&A::SetCameraPosition>("SetCameraPosition")
      .Method<&A::DestroyFromMgr>("DestroyFromMgr")
      .Method<&A::GetEntity>("GetEntity")
      .Method<&A::AvatarSnapshotUpdate>("AvatarSnapshotUpdate");
}

}  // namespace orv
