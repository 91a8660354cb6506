// The effect is configured in its template; Lua only finds it and reads how many actions it has.

#include "engine/foundation/tween_float_effect.h"
#include "host/lua/binder.h"

namespace orv {
namespace {
int ActionCount(const TweenFloatEffect& e) { return static_cast<int>(e.tweenActions.size()); }
}  // namespace

void BindTweenFloatEffect(host::lua::Binder& b) {
  auto c = b.Class<TweenFloatEffect>("TweenFloatEffect");
  if (b.core().Find(typeid(host::Component)) != nullptr) c.Base<host::Component>();
  c.Property<&ActionCount>("actionCount");
}

}  // namespace orv
