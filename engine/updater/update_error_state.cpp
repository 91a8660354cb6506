/*
 * Turns the stored error code into a localized tip, shows it on the panel if there is one, and
 * stops downloading. The code must be set before the state is entered.
 */
#include "engine/updater/update_error_state.h"

#include "engine/log/q_log.h"
#include "engine/resources/res_service.h"
#include "engine/updater/ui_load_panel.h"

namespace orv {

std::string UpdateErrorState::ErrorTip(LoadingError code) {
  const LoadingErrorEntry* row = LoadingErrors::Find(code);
  // A code without a table row gives an empty text but still gets its number: code 12 would show
  // as three spaces, the label and "(12)".
  std::string text = row ? LoadingText(row->key, row->default_text) : std::string();
  if (code == LoadingError::LS_USER_CANCEL_UPDATE) return text;
  std::string label = LoadingText("error_code", "错误码");
  return text + "   " + label + "(" + std::to_string(static_cast<int>(code)) + ")";
}

void UpdateErrorState::OnStateEnter(StateMachine::StateMachineState*) {
  QLog::Log("Enter State: {0}", StateName());
  mErrorList = LoadingErrors::Table();
  std::string tip = ErrorTip(m_update_error);
  if (auto p = UILoadPanel::Instance()) {
    p->ShowLoadCircle(false);
    p->ShowTips(tip);
  }
  QLog::Log("[keypath] update error {0}: {1}", static_cast<int>(m_update_error), tip);
  ResService::Instance().StopDownloadOrWriteFile();
}

}  // namespace orv
