#pragma once
// "ConfigRequest": checks that the device can update, asks the configuration server (main
// address, one backup request after 1 s, repeats every 15 s, code 20 after the fourth window),
// runs the reply's Lua part into MobileTable (sandboxed), copies the update switches into the
// client configuration and decides: finish, resume an interrupted download, download the reply's
// list, or check the listed files against the local store first.
//
// Once a reply is accepted every later reply (the backup's, a repeat's, whatever its status) is
// logged and ignored; so is a reply that arrives after the flow has left this state. Query
// values of the request are percent-encoded. Main thread only: HTTP results, the player's answer
// and the check routine's steps all arrive on it.

#include <memory>
#include <string>

#include "engine/net/http_request_result.h"
#include "engine/updater/game_state_machine.h"
#include "engine/updater/mobile_json_table.h"
#include "host/loop/routine.h"

namespace orv {

class UpdateControllerEx;

class ConfigRequestState : public StateMachine::IGameStateListner {
 public:
  explicit ConfigRequestState(UpdateControllerEx* controller);
  std::string StateName() const { return "ConfigRequest"; }
  void OnStateEnter(StateMachine::StateMachineState* pCurState) override;
  void OnStateUpdate(StateMachine::StateMachineState* pCurState, float elapseTime) override;

  void StartMobileConfigReqGet(const std::string& configUrl);
  void MobileConfigCallBack(const HttpRequestResult& result);
  void DoUpdateStaff(MobileJsonTable table);
  void GoToDownload(MobileJsonTable table, FileType fileType);
  host::Routine ResourceCheck(MobileJsonTable table, FileType fileType);

  // The request address with its query (values percent-encoded).
  static std::string BuildRequestUrl(const std::string& configUrl);

  bool _bConfigResponsed = false;
  int _bConfigResponseFailedTimes = 0;
  std::string _tipsConfig;
  float _requestTime = 0;
  bool _resendConfig = false;
  float _resendConfigTime = 0;
  int _requestCount = 0;
  bool prelogin_flag = true;

 private:
  bool IsCurrent() const;

  UpdateControllerEx* controller_;
  // Callbacks and routines hold this weakly and carry the run they belong to.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  int run_ = 0;
};

}  // namespace orv
