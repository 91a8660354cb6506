#pragma once
// A component, configured in the object template that carries it, that animates float
// properties of materials once or in a loop, starting by itself from its per-frame callback.
// Each action's tween targets its material (held weakly): a destroyed material ends the run
// quietly. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "host/render/material.h"
#include "host/scene/component.h"

namespace orv {

struct TweenAction {
  std::shared_ptr<host::Material> material;
  std::string propertyString;
  float form = 0;
  float to = 0;
  float duration = 0;
  float delay = 0;
  bool loop = false;
  bool isOver = false;
  bool isPlaying = false;
};

class TweenFloatEffect : public host::Component {
 public:
  TweenFloatEffect() = default;
  TweenFloatEffect(const TweenFloatEffect& other) = default;

  std::vector<TweenAction> tweenActions;

  void Update() override;

  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<TweenFloatEffect>(*this);
  }

 private:
  void StartAction(size_t index);
};

}  // namespace orv
