#pragma once
// The tween component that fades a whole interface subtree: its float tween drives the alpha of
// `canvasGroup`, the canvas group of the target's object (found, or added once, on the first
// Refresh). Main thread only.

#include <memory>

#include "engine/foundation/tween_base.h"
#include "host/ui/canvas_group.h"

namespace orv {

class TweenAlpha : public TweenBase<float> {
 public:
  TweenAlpha() = default;
  TweenAlpha(const TweenAlpha& other) : TweenBase<float>(other), canvasGroup(other.canvasGroup) {}

  std::shared_ptr<host::CanvasGroup> canvasGroup;

  // Starts at `from` as it stands now (not at the current alpha). Without a target: the warning
  // "tween is nill, please check param!" and null.
  host::tween::TweenPtr Refresh() override;

  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<TweenAlpha>(*this);
  }
};

}  // namespace orv
