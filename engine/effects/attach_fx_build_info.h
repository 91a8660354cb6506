#pragma once
// AttachFxBuildInfo: what an attached effect is made of (effect name, stick mode, type, delay,
// forward time, break time, weight, Lua callback, forced creation, hide strategy, repeat count).
// The Lua logic fills one (often the class-wide AttachedFX.mStaticBuildInfo) and passes it to
// AttachedFX.Create, which copies what it needs. Main thread only.
#include <memory>
#include <string>

#include "engine/effects/fx_hide_strategy.h"
#include "engine/effects/fx_stick_mode.h"
#include "engine/effects/fx_weight.h"
#include "host/lua/ref.h"

namespace orv {

// AnimFx belongs to the model's current animation; StaticFx loops; PlayOnceFx times out after
// its life time.
enum class TAttachedFxType : int { AnimFx = 0, StaticFx = 1, PlayOnceFx = 2, None = 3 };

class AttachFxBuildInfo {
 public:
  std::string PSName;
  std::shared_ptr<FxStickMode> StickMode = std::make_shared<FxStickMode>();
  TAttachedFxType FxType = TAttachedFxType::AnimFx;
  float PlayDelay = 0;
  float PlayForwardTime = 0;
  float BreakTime = 0;
  ::orv::FxWeight FxWeight = ::orv::FxWeight::DontDestroyOnLoad;
  host::lua::FunctionRef SucCallBack;
  bool ForceCreate = false;
  FxHideStrategy HideFxStrategy = FxHideStrategy::HideHighLevel;
  int RepeatTimes = 0;

  void Reset();
};

}  // namespace orv
