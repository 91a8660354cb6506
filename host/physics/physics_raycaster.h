#pragma once
// The pointer ray caster of a camera against the 3D world: which render layers it looks at (its
// event mask, every layer by default). Data only: the event system's ray cast takes the interface's
// casters. One per object. Main thread only.

#include <memory>

#include "host/scene/component.h"
#include "host/scene/scene_object.h"

namespace orv::host {

class PhysicsRaycaster : public Component {
 public:
  int eventMask() const { return event_mask_; }
  void SetEventMask(int mask) { event_mask_ = mask; }

  bool ConflictsWith(const Component& existing) const override {
    return IsKind<PhysicsRaycaster>(existing);
  }
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<PhysicsRaycaster>(*this);
  }

 private:
  int event_mask_ = -1;
};

}  // namespace orv::host
