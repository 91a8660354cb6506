#pragma once
// Lua's description of one skeletal-animation request: which skeleton, track and animation, loop,
// delay, scales, flip, pointer hits and the callbacks of its events. Lua creates, fills and
// clears it; the engine reads none of it. The record holds its Lua references until Clear.
// Main thread only.

#include <string>

#include "host/lua/ref.h"

namespace orv {

class SpineInfo {
 public:
  int spineId = 0;
  int trackId = 0;
  std::string animName;
  bool loop = false;
  int callBackType = 0;
  host::lua::FunctionRef callBack;
  float delay = 0;
  float TransScaleX = 0;
  float TransScaleY = 0;
  float TimeScale = 0;
  bool UIRaycastTarget = false;
  bool FlipX = false;
  host::lua::FunctionRef OnStartCallBack;
  host::lua::FunctionRef OnInterruptCallBack;
  host::lua::FunctionRef OnEndCallBack;
  host::lua::FunctionRef OnDisposeCallBack;
  host::lua::FunctionRef OnCreateCallBack;
  host::lua::FunctionRef onCompleteCallBack;
  host::lua::TableRef luaTable;

  // Drops the table (its reference released at the state's next housekeeping, as Clear may run
  // inside a call from it) and every callback (released at once); the other fields stay.
  void Clear();
};

}  // namespace orv
