#pragma once
// A process-wide parking place for tweeners that Lua hands back: one stack for alpha tweeners
// and one for position tweeners. Nothing takes a tweener back out; the driver's late step trims
// both stacks to PoolsMaxCount every PoolsCheckUnInstallFrame frames (CheckUninstallSchedule),
// killing and resetting the most recently parked ones. Main thread only.

#include <map>
#include <memory>
#include <vector>

#include "host/tween/tween.h"

namespace orv {

enum class TweenPoolType : int { Alpha = 0, Position = 1 };

class TweenAlphaAndPosManager {
 public:
  static constexpr int PoolsMaxCount = 20;
  static constexpr int PoolsCheckUnInstallFrame = 1000;

  TweenAlphaAndPosManager();

  // The single manager, made on first use.
  static const std::shared_ptr<TweenAlphaAndPosManager>& Instance();

  // Pushes the tweener on that pool's stack; a type other than 0 or 1 is refused with an
  // std::out_of_range to the caller (a Lua error from Lua) and nothing is stored.
  void RecoveryTween(int poolType, host::tween::TweenPtr tweener);
  // Empties the Position stack, then the Alpha stack; the tweeners are neither killed nor reset.
  void Clear();
  // For Alpha, then Position: pops (kills without completing and resets) until 20 remain.
  void CheckUninstall();
  // The late step's schedule: trims when `frame` is PoolsCheckUnInstallFrame or more frames after
  // the last trim, and remembers `frame`.
  void CheckUninstallSchedule(int frame);
  // True when the schedule trims at `frame`.
  bool CheckUninstallDue(int frame) const {
    return frame - CurrPoolsCheckUnInstallFrame >= PoolsCheckUnInstallFrame;
  }

  int CurrPoolsCheckUnInstallFrame = 0;
  std::map<TweenPoolType, std::vector<host::tween::TweenPtr>> m_TweenerPools;
};

}  // namespace orv
