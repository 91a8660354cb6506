#pragma once
// "ShowLoadingPanel": waits until the loading panel is on screen (without a panel the flow goes
// on). Its entry clears the panel's
// IsProcessEnd so the finish state waits for a fresh end of the bar. Main thread only.

#include <string>

#include "engine/updater/game_state_machine.h"

namespace orv {

class UpdateControllerEx;

class ShowLoadingPanelState : public StateMachine::IGameStateListner {
 public:
  explicit ShowLoadingPanelState(UpdateControllerEx* controller) : controller_(controller) {}
  std::string StateName() const { return "ShowLoadingPanel"; }
  void OnStateEnter(StateMachine::StateMachineState* pCurState) override;
  void OnStateUpdate(StateMachine::StateMachineState* pCurState, float elapseTime) override;

 private:
  UpdateControllerEx* controller_;
};

}  // namespace orv
