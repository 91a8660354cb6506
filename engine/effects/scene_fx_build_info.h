#pragma once
// SceneFxBuildInfo: the creation request of a scene-placed effect (SceneFx.Create). The Lua logic
// fills the class-wide SceneFx.mSceneBuildInfo and passes it on. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/effects/fx_hide_strategy.h"
#include "engine/effects/fx_weight.h"
#include "host/lua/ref.h"
#include "host/math/vector3.h"

namespace orv {

class SceneFx;

enum class SceneFxType : int32_t { PlayOnceDestroy = 0, PlayOnceHide = 1, PlayLoop = 2, None = 3 };

class SceneFxBuildInfo {
 public:
  using SuccessHandler = std::function<void(std::shared_ptr<SceneFx>)>;

  SceneFxType fxType = SceneFxType::PlayOnceDestroy;
  FxWeight fxWeight = FxWeight::DontDestroyOnLoad;
  host::lua::FunctionRef sucCallBack;
  host::lua::FunctionRef destroyCallBack;
  FxHideStrategy hideFxStrategy = FxHideStrategy::HideHighLevel;
  SuccessHandler mSuccessCallBack;
  bool sortLayer = false;
  bool adaptive = false;
  bool forceCreate = false;
  int32_t repeatTimes = 0;
  bool isFitScale = false;
  std::string fxName;
  host::Vector3 spawnPos;

  // Leaves sortLayer and adaptive as they are.
  void Reset();
};

}  // namespace orv
