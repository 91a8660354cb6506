#pragma once
// The configuration record of one list, filled by the Lua logic and handed to the facade: the
// engine tuning, the direction, the counts and the Lua callbacks the layouts and the engine's
// pools call. Clear() releases every Lua reference it holds. Main thread only.

#include <memory>

#include "engine/ui_lists/ugui_sv_init_config.h"
#include "host/lua/ref.h"
#include "host/math/vector2.h"

namespace orv {

class SVInfo {
 public:
  std::shared_ptr<UGUISVInitConfig> scrollViewConfig;
  MoveAxisDirection moveAxis = MoveAxisDirection::BottomToTop;
  host::Vector2 viewSize;
  int itemCountPerRow = 0;
  int totalMaxCount = 0;
  int initCreateCount = 0;
  int frameOptimizationCount = -1;
  bool isItemSnapEnabel = false;
  bool isHalfSmootView = false;
  bool isFrameOptimization = false;
  bool isInitUseViewSize = false;
  host::lua::FunctionRef OnFrameOverCallBack;
  host::lua::FunctionRef OnValueChangeCallBack;
  host::lua::FunctionRef OnUpdateFunctionShow;
  // (cell, item index, cell position, row) for each cell of a released row.
  host::lua::FunctionRef OnUpdateFunctionHide;
  host::lua::FunctionRef OnUpdateSnapItemFinished;

  // A new tuning record with the engine's defaults on every read.
  std::shared_ptr<UGUISVInitConfig> GetSVConfig() const {
    return UGUISVInitConfig::CopyDefaultInitParam();
  }
  void Clear();
};

}  // namespace orv
