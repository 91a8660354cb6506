#pragma once
// Base of the mesh effects: components beside a graphic that rewrite its mesh each time the
// graphic rebuilds it (ModifyMesh, called in component order after the graphic's own fill). An
// effect that is switched on or off, or changes a setting, dirties its graphic's mesh.
// Main thread only.

#include <memory>

#include "host/scene/component.h"

namespace orv::host {

class Graphic;
class VertexHelper;

class BaseMeshEffect : public Component {
 public:
  // The graphic on the same object; null when none.
  std::shared_ptr<Graphic> graphic() const;
  virtual bool IsActive() const { return isActiveAndEnabled(); }
  virtual void ModifyMesh(VertexHelper& vh) = 0;

  void OnEnable() override { DirtyGraphic(); }
  void OnDisable() override { DirtyGraphic(); }

 protected:
  BaseMeshEffect() = default;
  void DirtyGraphic() const;
};

}  // namespace orv::host
