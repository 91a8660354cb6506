// What the scripts see of sprite renderers (after the renderer base of BindMeshRenderer).
#include "host/lua/binder.h"
#include "host/math/math_lua.h"
#include "host/render/sprite_renderer.h"

namespace orv::host {

void BindSpriteRenderer(lua::Binder& b) {
  b.Class<SpriteRenderer>("SpriteRenderer")
      .Base<Renderer>()
      .Property<&SpriteRenderer::sprite, &SpriteRenderer::SetSprite>("sprite")
      .Property<&SpriteRenderer::color, &SpriteRenderer::SetColor>("color")
      .Property<&SpriteRenderer::flipX, &SpriteRenderer::SetFlipX>("flipX")
      .Property<&SpriteRenderer::flipY, &SpriteRenderer::SetFlipY>("flipY");
}

}  // namespace orv::host
