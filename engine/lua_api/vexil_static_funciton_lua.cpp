#include "engine/effects/render_texture_effect.h"
#include "engine/lua_api/vexil_static_funciton.h"
#include "engine/scene/drag_scale_translate_script.h"
#include "host/lua/binder.h"
#include "host/scene/scene_object.h"
#include "host/ui/canvas_group.h"

namespace orv {
namespace {

void AssertOnSceneObject(const std::shared_ptr<host::SceneObject>& go, bool condition) {
  VexilStaticFunciton::Assert(go, condition);
}

}  // namespace

// Adds the operations to the scene-object class as methods (go:Assert(ok)); registered after the
// host's SceneObject binding.
void BindVexilStaticFunciton(host::lua::Binder& b) {
  b.Class<host::SceneObject>("SceneObject")
      .Method<&AssertOnSceneObject>("Assert")
      .Method<&VexilStaticFunciton::AddDragScaleComp>("AddDragScaleComp")
      .Method<&VexilStaticFunciton::AddRenderTextureEffect>("AddRenderTextureEffect");
  b.Class<host::CanvasGroup>("CanvasGroup")
      .Method<&VexilStaticFunciton::StartObjectAlpha>("StartObjectAlpha");
}

}  // namespace orv
