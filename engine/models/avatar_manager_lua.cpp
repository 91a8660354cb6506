// What the scripts see of the avatar manager: the two calls that make and end interface model
// views, and the holder "Singleton_AvatarManager" that hands out the instance.
#include "engine/foundation/singleton_lua.h"
#include "engine/models/avatar_manager.h"
#include "host/lua/binder.h"

namespace orv {

void BindAvatarManager(host::lua::Binder& b) {
  using M = AvatarManager;
  b.Class<M>("AvatarManager")
      .Method<&M::CreateAvatar>("CreateAvatar")
      .Method<&M::DestroyAvatar>("DestroyAvatar");
}

void BindSingletonAvatarManager(host::lua::Binder& b) {
  BindSingleton<AvatarManager>(b, "Singleton_AvatarManager");
}

}  // namespace orv
