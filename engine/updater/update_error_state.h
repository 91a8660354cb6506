#pragma once
// "UpdateError": shows the error text with its code and stops all downloading. No button, no
// retry: the screen stays until the update is restarted; a later error re-enters the state and
// replaces the text. Main thread only.

#include <string>
#include <vector>

#include "engine/updater/game_state_machine.h"
#include "engine/updater/loading_error.h"

namespace orv {

class UpdateControllerEx;

class UpdateErrorState : public StateMachine::IGameStateListner {
 public:
  explicit UpdateErrorState(UpdateControllerEx* controller) : controller_(controller) {}
  std::string StateName() const { return "UpdateError"; }
  void OnStateEnter(StateMachine::StateMachineState* pCurState) override;
  void Free() override { mErrorList.clear(); }
  void SetUpdateError(LoadingError error) { m_update_error = error; }
  LoadingError GetUpdateError() const { return m_update_error; }
  // The tip shown for a code ("text   label(code)", or the text alone for 70).
  static std::string ErrorTip(LoadingError code);

  std::vector<LoadingErrorEntry> mErrorList;

 private:
  UpdateControllerEx* controller_;
  LoadingError m_update_error = LoadingError::LS_CONFIG_FILE_ERROR;
};

}  // namespace orv
