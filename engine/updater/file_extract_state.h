#pragma once
// "FileExtract" (zip mode): hands the downloaded packages to the unzip worker once, on its first
// tick, and goes on to the finish or to error 40. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/updater/game_state_machine.h"

namespace orv {

class UpdateControllerEx;

class FileExtractState : public StateMachine::IGameStateListner {
 public:
  explicit FileExtractState(UpdateControllerEx* controller) : controller_(controller) {}
  std::string StateName() const { return "FileExtract"; }
  void OnStateEnter(StateMachine::StateMachineState* pCurState) override;
  void OnStateUpdate(StateMachine::StateMachineState* pCurState, float elapseTime) override;
  void UnzipCompleted(bool success);

  std::vector<std::string> extractList;
  std::string mTipsConfig;
  bool mWorking = false;

 private:
  UpdateControllerEx* controller_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace orv
