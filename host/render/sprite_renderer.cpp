/*
 * Reports a conflict with an existing component that is a Renderer.
 */
#include "host/render/sprite_renderer.h"

#include "host/scene/scene_object.h"

namespace orv::host {

bool SpriteRenderer::ConflictsWith(const Component& existing) const {
  return IsKind<Renderer>(existing);
}

}  // namespace orv::host
