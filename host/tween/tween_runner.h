#pragma once
// Advances the process's tweens from the host frame loop: a hidden component whose per-frame
// callback runs TweenManager::Default().Update(Time::deltaTime()). It sits alone on a scene object
// kept across scene changes (hidden, never saved). The default manager calls EnsureRunning when a
// tween is added, which creates the runner the first time and again after the host destroyed it
// (Host::Reset, Host::Shutdown). Main thread only.

#include <memory>

#include "host/scene/component.h"

namespace orv::host::tween {

class TweenRunner final : public Component {
 public:
  static constexpr const char* kObjectName = "[TweenRunner]";

  // Creates the runner object when there is no live one.
  static void EnsureRunning();
  // The live runner, or null.
  static std::shared_ptr<TweenRunner> Current();

  void Update() override;
  // The runner belongs to no template: a copy would advance the tweens twice per frame.
  std::shared_ptr<Component> Clone() const override { return nullptr; }
};

}  // namespace orv::host::tween
