/*
 * Caches the object's sprite renderer on waking, and requires one so the lookup succeeds.
 */
#include "engine/ui/ugui_sprite_renderer.h"

namespace orv {

void UGUISpriteRenderer::Awake() { spriteRenderer = GetComponent<host::SpriteRenderer>(); }

std::vector<host::RequiredComponent> UGUISpriteRenderer::RequiredComponents() const {
  return {host::Requires<host::SpriteRenderer>()};
}

}  // namespace orv
