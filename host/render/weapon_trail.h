#pragma once
// A weapon trail as data: it would draw a ribbon swept by the segment between its start and end
// points (two transforms, usually children of a weapon bone) with its material. It records its
// points, its material, whether it was initialised and whether it is active; nothing is drawn.
//
// Ownership: an object owns its components; the points belong to their own objects, the material
// is shared. Main thread only.
#include <memory>

#include "host/render/material.h"
#include "host/scene/component.h"
#include "host/scene/transform.h"

namespace orv::host {

class WeaponTrail : public Component {
 public:
  const std::shared_ptr<Transform>& startPoint() const { return start_; }
  void SetStartPoint(std::shared_ptr<Transform> t) { start_ = std::move(t); }
  const std::shared_ptr<Transform>& endPoint() const { return end_; }
  void SetEndPoint(std::shared_ptr<Transform> t) { end_ = std::move(t); }
  const std::shared_ptr<Material>& material() const { return material_; }
  void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }

  // Takes the points and material as they are now; the sweep starts empty.
  void Init() { initialised_ = true; }
  bool initialised() const { return initialised_; }
  // An active trail follows its points; an inactive one shows nothing.
  void Activate() { active_ = true; }
  void Deactivate() { active_ = false; }
  bool active() const { return active_; }

  std::shared_ptr<Component> Clone() const override { return std::make_shared<WeaponTrail>(*this); }
  void RemapCopiedReferences(const TransformCopyMap& map) override {
    start_ = map.Map(start_);
    end_ = map.Map(end_);
  }

 private:
  std::shared_ptr<Transform> start_;
  std::shared_ptr<Transform> end_;
  std::shared_ptr<Material> material_;
  bool initialised_ = false;
  bool active_ = false;
};

}  // namespace orv::host
