#include "host/render/trail_renderer.h"

#include "host/scene/scene_object.h"

namespace orv::host {

bool TrailRenderer::ConflictsWith(const Component& existing) const {
  return IsKind<Renderer>(existing);
}

}  // namespace orv::host
