#pragma once
// Empties its graphic's mesh while `IsClear` is set, so that the graphic draws nothing and keeps
// its other roles (pointer target, a mask's shape holder). Setting the switch does not redraw by
// itself. Main thread only.

#include <memory>

#include "host/ui/base_mesh_effect.h"
#include "host/ui/vertex_helper.h"

namespace orv {

class MeshCleanlyEffect : public host::BaseMeshEffect {
 public:
  bool IsClear = false;

  void ModifyMesh(host::VertexHelper& vh) override {
    if (IsClear) vh.Clear();
  }
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<MeshCleanlyEffect>(*this);
  }
};

}  // namespace orv
