/*
 * Binds TweenAlpha to Lua on top of TweenBase<float>, adding only the canvas group field.
 */
#include "engine/foundation/tween_alpha.h"
#include "host/lua/binder.h"

namespace orv {

void BindTweenAlpha(host::lua::Binder& b) {
  b.Class<TweenAlpha>("TweenAlpha")
      .Base<TweenBase<float>>()
      .Property<&TweenAlpha::canvasGroup>("canvasGroup");
}

}  // namespace orv
