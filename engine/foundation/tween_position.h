#pragma once
// The tween component that moves its target: it places the target at `from` when the tween is
// built, then moves it to `to`, in local or world space. Main thread only.

#include <memory>

#include "engine/foundation/tween_base.h"

namespace orv {

enum class TweenAminType : int { MoveLocal = 0, MoveWorld = 1 };

class TweenPosition : public TweenBase<host::Vector3> {
 public:
  TweenPosition() = default;
  TweenPosition(const TweenPosition& other)
      : TweenBase<host::Vector3>(other), tweenAminType(other.tweenAminType) {}

  TweenAminType tweenAminType = TweenAminType::MoveLocal;

  // Without a target: the warning "tween is nill, please check param!" and null.
  host::tween::TweenPtr Refresh() override;

  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<TweenPosition>(*this);
  }
};

}  // namespace orv
