/*
 * Exposes TweenPosition to Lua on top of the Vector3 tween base, adding its choice of local or
 * world movement.
 */
#include "engine/foundation/tween_position.h"
#include "host/lua/binder.h"

namespace orv {

void BindTweenPosition(host::lua::Binder& b) {
  b.Class<TweenPosition>("TweenPosition")
      .Base<TweenBase<host::Vector3>>()
      .Property<&TweenPosition::tweenAminType>("tweenAminType")
      .Enum("TweenAminType", {{"MoveLocal", 0}, {"MoveWorld", 1}});
}

}  // namespace orv
