/*
 * Blanks a build info for reuse; type, weight and hide strategy end up different from a newly
 * constructed one's.
 */
#include "engine/effects/attach_fx_build_info.h"

namespace orv {

void AttachFxBuildInfo::Reset() {
  PSName.clear();
  // Resets the shared object in place: the pointer must not be null, and other holders see the
  // change.
  StickMode->Reset();
  PlayDelay = 0;
  PlayForwardTime = 0;
  SucCallBack = host::lua::FunctionRef();
  ForceCreate = false;
  FxType = TAttachedFxType::None;
  BreakTime = 0;
  FxWeight = ::orv::FxWeight::DestroyOnLoad;
  HideFxStrategy = FxHideStrategy::HideMiddleLevel;
  RepeatTimes = 0;
}

}  // namespace orv
