/*
 * Finds the graphic beside a mesh effect and, if there is one, dirties its vertices.
 */
#include "host/ui/base_mesh_effect.h"

#include "host/ui/graphic.h"

namespace orv::host {

std::shared_ptr<Graphic> BaseMeshEffect::graphic() const { return GetComponent<Graphic>(); }

void BaseMeshEffect::DirtyGraphic() const {
  if (auto g = graphic()) g->SetVerticesDirty();
}

}  // namespace orv::host
