/*
 * Backs a few scene-object and canvas-group operations: an assertion that throws, two component
 * getters that add what is missing, and an alpha fade run as a tween. The class keeps no state;
 * what a fade needs later is held by the tween's own lambdas.
 */
#include "engine/lua_api/vexil_static_funciton.h"

#include <stdexcept>
#include <string>

#include "engine/effects/render_texture_effect.h"
#include "engine/scene/drag_scale_translate_script.h"
#include "engine/ui/plugin_static_function.h"
#include "host/scene/scene_object.h"
#include "host/tween/tween_manager.h"

namespace orv {

void VexilStaticFunciton::Assert(const std::shared_ptr<host::Object>& o, bool condition) {
  if (condition) return;
  // An object that fails host::Alive is reported as "null", so its name is not read.
  std::string text = host::Alive(o) ? o->name() : "null";
  throw std::runtime_error(text + ": Assert hit in PlinthAsyncUtil package!");
}

std::shared_ptr<DragScaleTranslateScript> VexilStaticFunciton::AddDragScaleComp(
    const std::shared_ptr<host::SceneObject>& go) {
  return PluginStaticFunction::GetOrAdd<DragScaleTranslateScript>(go);
}

std::shared_ptr<RenderTextureEffect> VexilStaticFunciton::AddRenderTextureEffect(
    const std::shared_ptr<host::SceneObject>& go) {
  return PluginStaticFunction::GetOrAdd<RenderTextureEffect>(go);
}

host::tween::TweenPtr VexilStaticFunciton::StartObjectAlpha(
    const std::shared_ptr<host::CanvasGroup>& comp, const host::lua::FunctionRef&, float start,
    float endvalue, float duration) {
  // A running tween must not keep the group alive, so each step locks this weak reference and
  // skips the write once the group is gone.
  std::weak_ptr<host::CanvasGroup> group = comp;
  // The getter returns the fixed start value, so the fade begins there whatever alpha the group
  // has now.
  auto tween = host::tween::TweenManager::Default().To<float>([start] { return start; },
                                                              [group](const float& alpha) {
                                                                auto g = group.lock();
                                                                if (host::Alive(g))
                                                                  g->SetAlpha(alpha);
                                                              },
                                                              endvalue, duration);
  tween->SetDelay(0);
  return tween;
}

}  // namespace orv
