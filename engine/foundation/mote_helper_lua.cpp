/*
 * Exposes MoteHelper to Lua with the host component as its base: the registration methods become
 * callable, and the two engine-side visibility handlers become properties a script can reach.
 * SmoothLevel, IsVisible and the reference list are not bound here, so this class entry gives
 * scripts no access to them.
 */
#include "engine/foundation/mote_helper.h"
#include "host/lua/binder.h"

namespace orv {

// Needs the host's Component binding first (the base).
void BindMoteHelper(host::lua::Binder& b) {
  b.Class<MoteHelper>("MoteHelper")
      .Base<host::Component>()
      .Method<&MoteHelper::RigisterStartCall>("RigisterStartCall")
      .Method<&MoteHelper::RigisterUpdateCall>("RigisterUpdateCall")
      .Method<&MoteHelper::RigisterOnDestroy>("RigisterOnDestroy")
      .Method<&MoteHelper::RigisterTriggerEnter>("RigisterTriggerEnter")
      .Method<&MoteHelper::RigisterTriggerStay>("RigisterTriggerStay")
      .Method<&MoteHelper::RigisterTriggerExit>("RigisterTriggerExit")
      .Method<&MoteHelper::RigisterBecameVisibleCall>("RigisterBecameVisibleCall")
      .Method<&MoteHelper::RigisterBecameInVisibleCall>("RigisterBecameInVisibleCall")
      .Property<&MoteHelper::OnBecameVisibleDelete>("OnBecameVisibleDelete")
      .Property<&MoteHelper::OnBecameInvisibleDelete>("OnBecameInvisibleDelete");
}

}  // namespace orv
