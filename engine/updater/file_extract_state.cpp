/*
 * Shows the extraction tip on entry, hands extractList to the UnzipFile hook on the first tick,
 * and lets UnzipCompleted turn the result into the finish or an error.
 */
#include "engine/updater/file_extract_state.h"

#include "engine/log/q_log.h"
#include "engine/updater/loading_error.h"
#include "engine/updater/ui_load_panel.h"
#include "engine/updater/update_controller_ex.h"

namespace orv {

void FileExtractState::OnStateEnter(StateMachine::StateMachineState*) {
  QLog::Log("Enter State: {0}", StateName());
  mTipsConfig = LoadingText("extracting_file", "正在解压文件");
  if (auto p = UILoadPanel::Instance()) p->ShowTips(mTipsConfig);
  mWorking = false;
}

void FileExtractState::OnStateUpdate(StateMachine::StateMachineState*, float) {
  if (mWorking) return;
  // Set before the hook is called, so later ticks don't start a second extraction while the worker
  // runs; only a new entry clears it.
  mWorking = true;
  auto& hooks = UpdateControllerEx::hooks;
  if (!hooks.UnzipFile) {
    QLog::LogError("[KeyPath] no unzip worker to extract the packages");
    UnzipCompleted(false);
    return;
  }
  std::weak_ptr<int> alive = alive_;
  hooks.UnzipFile(extractList, [this, alive](bool success) {
    // The token is tested first because `this` may be gone by now. The state check then drops a
    // result that arrives after the machine has left this state.
    if (alive.expired()) return;
    auto* m = controller_->machine();
    if (!m || !m->IsInState(StateName())) return;
    UnzipCompleted(success);
  });
}

void FileExtractState::UnzipCompleted(bool success) {
  if (!success) {
    controller_->ToUpdateError(LoadingError::LS_EXTRACT_ERROR);
    return;
  }
  QLog::Log("key->path>>>>> unzip file completed");
  if (auto p = UILoadPanel::Instance()) p->EndProcess();
  controller_->ToUpdateFinish();
}

}  // namespace orv
