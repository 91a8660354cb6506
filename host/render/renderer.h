#pragma once
// The base of the components that draw a scene object: whether it draws (the component's enabled
// state), its materials (shared, or its own copies made on the first access to `materials`) and
// where it sorts among 2D drawing (sorting layer and order). Nothing is drawn. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "host/render/material.h"
#include "host/scene/component.h"

namespace orv::host {

class Renderer : public Component {
 public:
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m);
  std::shared_ptr<Material> sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // The renderer's own copies, made on the first access and kept (null slots stay null).
  const std::vector<std::shared_ptr<Material>>& materials();
  std::shared_ptr<Material> material();
  void SetMaterials(std::vector<std::shared_ptr<Material>> m);

  int sortingLayerID() const { return sorting_layer_id_; }
  // An id that names no sorting layer is refused (the layer stays).
  void SetSortingLayerID(int id);
  std::string sortingLayerName() const;
  // An unknown name is refused (the layer stays).
  void SetSortingLayerName(const std::string& name);
  int sortingOrder() const { return sorting_order_; }
  void SetSortingOrder(int v) { sorting_order_ = v; }

 protected:
  Renderer() = default;
  // A copy with its own materials copies them again, so no two renderers share an own copy.
  Renderer(const Renderer& other);

 private:
  std::vector<std::shared_ptr<Material>> materials_;
  bool own_copies_ = false;
  int sorting_layer_id_ = 0;
  int sorting_order_ = 0;
};

}  // namespace orv::host
