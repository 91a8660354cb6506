#pragma once
// A rigid body as data: there is no simulation here, so a body only records what the game sets
// (kinematic, gravity, the frozen axes) for the code and tests that read it back.
//
// Ownership: owned by its object. Main thread only.
#include <memory>
#include <string>

#include "host/scene/component.h"

namespace orv::host {

// The axes a body may not move along or turn about (flags; combine with |).
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasConstraint(RigidbodyConstraints set, RigidbodyConstraints c) {
  return (static_cast<int>(set) & static_cast<int>(c)) == static_cast<int>(c);
}

class Rigidbody : public Component {
 public:
  bool isKinematic() const { return kinematic_; }
  void SetIsKinematic(bool v) { kinematic_ = v; }
  bool useGravity() const { return gravity_; }
  void SetUseGravity(bool v) { gravity_ = v; }
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints c) { constraints_ = c; }

  // "OnDeserialize": {"isKinematic": false, "useGravity": true, "constraints": 0}.
  bool OnMessage(std::string_view method, const std::string& arg) override;
  bool ConflictsWith(const Component& existing) const override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Rigidbody>(*this); }

 private:
  bool kinematic_ = false;
  bool gravity_ = true;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
};

}  // namespace orv::host
