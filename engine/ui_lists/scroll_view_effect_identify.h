#pragma once
// Keeps an effect that a list put under its effect node on the world position of a target
// (usually a cell): for the first frames after it starts (up to and including the frame
// `UpdateByOnePositionFrame` frames after its start frame) and/or for good. It follows after all
// other per-frame work. The target is held weakly. Main thread only.

#include <memory>

#include "host/scene/component.h"
#include "host/scene/transform.h"

namespace orv {

class ScrollViewEffectIdentify : public host::Component {
 public:
  static constexpr int UpdateByOnePositionFrame = 30;

  void SetTransformTarget(const std::shared_ptr<host::Transform>& target) { m_Target = target; }
  void EnableFollowTargetByOnePosition(bool on) { m_FollowPositionTargetByOne = on; }
  void EnableFollowTarget(bool on) { m_FollowTarget = on; }
  bool FollowsByOne() const { return m_FollowPositionTargetByOne; }
  bool FollowsTarget() const { return m_FollowTarget; }
  std::shared_ptr<host::Transform> Target() const;

  void Start() override;
  void LateUpdate() override;
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<ScrollViewEffectIdentify>(*this);
  }

 private:
  int m_CreateFrame = 0;
  bool m_FollowTarget = false;
  bool m_FollowPositionTargetByOne = false;
  std::weak_ptr<host::Transform> m_Target;
};

}  // namespace orv
