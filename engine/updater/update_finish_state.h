#pragma once
// "UpdateFinish": waits for the loading bar to reach its end, then commits the remote resource
// version, puts a downloaded code module in place ("misc/<os>/orv.bytes" moved to ".new", with
// "dll_status.txt" telling what happened), reloads the remote list, starts the driver's reload
// routine and stops the background download threads; it runs once per flow. The module was
// checked against its listed MD5 by the downloader before it was written. Main thread only.

#include <string>

#include "engine/updater/game_state_machine.h"

namespace orv {

class UpdateControllerEx;

class UpdateFinishState : public StateMachine::IGameStateListner {
 public:
  struct DllStatus {
    bool Replace = false;
    bool Update = false;
  };

  explicit UpdateFinishState(UpdateControllerEx* controller) : controller_(controller) {}
  std::string StateName() const { return "UpdateFinish"; }
  void OnStateEnter(StateMachine::StateMachineState* pCurState) override;
  void OnStateUpdate(StateMachine::StateMachineState* pCurState, float elapseTime) override;
  void Reload();
  static void SetDllStatus(bool replace, bool update);
  // The module move of Reload on its own.
  static void MoveCodeModule();

 private:
  UpdateControllerEx* controller_;
};

}  // namespace orv
