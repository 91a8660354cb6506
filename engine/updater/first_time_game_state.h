#pragma once
// "FirstTimeGame": detects a first run or a re-installed package and records the packaged
// version and level in the resource store, then moves on to "ConfigRequest" from its entry. A
// missing or malformed packaged "version/version.txt" or "version/level.txt" ends in UpdateError
// 50. Main thread only.

#include <optional>
#include <string>

#include "engine/updater/game_state_machine.h"

namespace orv {

class UpdateControllerEx;

class FirstTimeGameState : public StateMachine::IGameStateListner {
 public:
  explicit FirstTimeGameState(UpdateControllerEx* controller) : controller_(controller) {}
  std::string StateName() const { return "FirstTimeGame"; }
  void OnStateEnter(StateMachine::StateMachineState* pCurState) override;

  // The decimal integer of a packaged text file (blanks around it allowed); none otherwise.
  static std::optional<int> ReadPackagedNumber(const std::string& path);

 private:
  UpdateControllerEx* controller_;
};

}  // namespace orv
