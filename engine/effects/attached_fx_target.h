#pragma once
// AttachedFxTarget: what an attached effect asks of the model it belongs to: whether the model's
// object is in, where the model stands, its transform and object wrapper (bones, collider), and
// the angles it is turning to. The model (ModelData, on the models floor) is the one
// implementation; the effects see models only through it.
//
// Ownership: the model's own; an attached effect refers to it weakly. Main thread only.
#include <memory>

#include "engine/effects/instance.h"
#include "host/math/vector3.h"
#include "host/scene/transform.h"

namespace orv {

class AttachedFxTarget {
 public:
  virtual ~AttachedFxTarget() = default;

  virtual bool IsInstanceObjValid() const = 0;
  virtual host::Vector3 GetPosition() const = 0;
  virtual std::shared_ptr<host::Transform> GetTransform() const = 0;
  virtual const std::shared_ptr<Instance>& GetInstance() const = 0;
  // The world angles the model will face once its pending turn is made, with and without the
  // two-dimensional view's tilt taken out.
  virtual host::Vector3 GetWantedEulerAngle() = 0;
  virtual host::Vector3 GetWantedEulerAngleWithoutAdjustAngle() = 0;
};

}  // namespace orv
