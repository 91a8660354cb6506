/*
 * Polls the loading panel on each state update and moves the controller on to ToFirstTimeGame once
 * the panel is fully shown or PanelOrGoOn yields none.
 */
#include "engine/updater/show_loading_panel_state.h"

#include "engine/log/q_log.h"
#include "engine/updater/ui_load_panel.h"
#include "engine/updater/update_controller_ex.h"

namespace orv {

void ShowLoadingPanelState::OnStateEnter(StateMachine::StateMachineState*) {
  QLog::Log("Enter State: {0}", StateName());
  if (auto panel = UILoadPanel::Instance()) panel->SetIsProcessEnd(false);
}

void ShowLoadingPanelState::OnStateUpdate(StateMachine::StateMachineState*, float) {
  // Looked up afresh each update, so no panel pointer is kept between frames.
  auto panel = UpdateControllerEx::PanelOrGoOn(StateName());
  if (!panel || panel->IsShowComplete) controller_->ToFirstTimeGame();
}

}  // namespace orv
