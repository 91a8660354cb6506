/*
 * Returns a creation request to its idle values so that the next use starts without earlier
 * callbacks; fxType becomes None, not the constructor's PlayOnceDestroy.
 */
#include "engine/effects/scene_fx_build_info.h"

namespace orv {

void SceneFxBuildInfo::Reset() {
  fxName.clear();
  spawnPos = host::Vector3::zero();
  fxType = SceneFxType::None;
  forceCreate = false;
  repeatTimes = 0;
  sucCallBack = host::lua::FunctionRef();
  destroyCallBack = host::lua::FunctionRef();
  mSuccessCallBack = nullptr;
  isFitScale = false;
  fxWeight = FxWeight::DestroyOnLoad;
  hideFxStrategy = FxHideStrategy::HideMiddleLevel;
}

}  // namespace orv
