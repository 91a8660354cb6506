#pragma once
// Operations the Lua bindings add to scene objects (called as methods: go:Assert(ok)). The
// component-adding and canvas-group operations join with the components they add. Main thread.

#include <memory>

#include "host/lua/ref.h"
#include "host/scene/object.h"
#include "host/tween/tween.h"
#include "host/ui/canvas_group.h"

namespace orv {

class DragScaleTranslateScript;
class RenderTextureEffect;

class VexilStaticFunciton {
 public:
  // Nothing when the condition holds; otherwise throws std::runtime_error
  // "<object>: Assert hit in PlinthAsyncUtil package!" (a Lua error for Lua callers).
  static void Assert(const std::shared_ptr<host::Object>& o, bool condition);
  // The object's touch camera control, added when missing; null for no object.
  static std::shared_ptr<DragScaleTranslateScript> AddDragScaleComp(
      const std::shared_ptr<host::SceneObject>& go);
  // The object's capture component, added when missing; null for no object.
  static std::shared_ptr<RenderTextureEffect> AddRenderTextureEffect(
      const std::shared_ptr<host::SceneObject>& go);
  // A float tween from start to endvalue over duration seconds, no delay; each step sets the
  // group's alpha while the group exists. The callback is not called. Returns the tween.
  static host::tween::TweenPtr StartObjectAlpha(const std::shared_ptr<host::CanvasGroup>& comp,
                                                const host::lua::FunctionRef& callback, float start,
                                                float endvalue, float duration);
};

}  // namespace orv
