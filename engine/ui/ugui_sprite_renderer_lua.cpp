// What the scripts see of the sprite renderer holder (after the host's SpriteRenderer).
#include "engine/ui/ugui_sprite_renderer.h"
#include "host/lua/binder.h"

namespace orv {

void BindUGUISpriteRenderer(host::lua::Binder& b) {
  b.Class<UGUISpriteRenderer>("UGUISpriteRenderer")
      .Base<host::Component>()
      .Property<&UGUISpriteRenderer::SpriteRendererProty>("SpriteRendererProty");
}

}  // namespace orv
