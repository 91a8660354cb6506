/*
 * Builds the update state machine with its listeners in Init and then drives it. The transition
 * methods force a change by state name, two of them after storing data the target state needs, and
 * Update passes the frame time on until isUpdateFinish is set. The listeners get a pointer back to
 * this controller when they are made. The default hook functions connect the flow to the download
 * manager, the zip loader and the routine starter. Init has to come first, because without a
 * machine no transition or tick has any effect.
 */
#include "engine/updater/update_controller_ex.h"

#include <utility>

#include "engine/core/client_info.h"
#include "engine/foundation/common_proxy.h"
#include "engine/log/q_log.h"
#include "engine/updater/config_request_state.h"
#include "engine/updater/download_manager.h"
#include "engine/updater/file_download_state.h"
#include "engine/updater/file_extract_state.h"
#include "engine/updater/first_time_game_state.h"
#include "engine/updater/show_loading_panel_state.h"
#include "engine/updater/ui_load_panel.h"
#include "engine/updater/update_error_state.h"
#include "engine/updater/update_finish_state.h"
#include "engine/updater/zip_loader.h"
#include "host/loop/routine.h"

namespace orv {

UpdateControllerEx::UpdateControllerEx() = default;

// The machine goes first: it refers to the listeners.
UpdateControllerEx::~UpdateControllerEx() { m_state_machine.reset(); }

void UpdateControllerEx::Init() {
  QLog::Log("Init Update StateMachine");
  // On a repeated Init this assignment destroys the old machine before the old listeners are
  // replaced below, the same order the destructor keeps.
  m_state_machine = std::make_unique<StateMachine::GameStateMachine>();
  // The sink comes before the states, which are created under its name.
  m_state_machine->CreateSink(m_main_sink_name);
  m_show_loading_panel = std::make_unique<ShowLoadingPanelState>(this);
  m_first_time_game = std::make_unique<FirstTimeGameState>(this);
  m_config_request = std::make_unique<ConfigRequestState>(this);
  m_file_download = std::make_unique<FileDownloadState>(this);
  m_file_extract = std::make_unique<FileExtractState>(this);
  m_update_finish = std::make_unique<UpdateFinishState>(this);
  m_update_error = std::make_unique<UpdateErrorState>(this);
  // The machine gets raw pointers here; the array is temporary, but the listeners belong to
  // members of the controller and stay alive after it. The names come from StateName, and the
  // transition methods repeat them as literals, so a renamed state must change in both places.
  const std::pair<std::string, StateMachine::IGameStateListner*> states[] = {
      {m_show_loading_panel->StateName(), m_show_loading_panel.get()},
      {m_first_time_game->StateName(), m_first_time_game.get()},
      {m_config_request->StateName(), m_config_request.get()},
      {m_file_download->StateName(), m_file_download.get()},
      {m_file_extract->StateName(), m_file_extract.get()},
      {m_update_finish->StateName(), m_update_finish.get()},
      {m_update_error->StateName(), m_update_error.get()},
  };
  for (const auto& [name, listener] : states) {
    if (auto* s = m_state_machine->CreateNormalState(name, m_main_sink_name)) {
      s->SetCallbackAsCListner(listener);
    }
  }
  // A second error while the error screen is up has to run OnStateEnter again, or the tip would
  // keep the first code.
  if (auto* error = m_state_machine->FindState(m_update_error->StateName())) {
    error->SetStateCanReEnter(true);
  }
  // Set only when empty, so a handler installed before Init is kept.
  if (!ClientInfo::popUpdateAlertView)
    ClientInfo::popUpdateAlertView = &UILoadPanel::popUpdateAlertView;
  m_is_inited = true;
}

void UpdateControllerEx::ToShowPanel() {
  // Update skips its ticks and UpdateFinishState::Reload returns at once while this flag is set,
  // so a second flow would stall without the reset.
  isUpdateFinish = false;
  if (m_state_machine) m_state_machine->ChangeStateForce(std::string("ShowLoadingPanel"));
}

void UpdateControllerEx::ToFirstTimeGame() {
  if (m_state_machine) m_state_machine->ChangeStateForce(std::string("FirstTimeGame"));
}

void UpdateControllerEx::ToConfigRequest() {
  if (m_state_machine) m_state_machine->ChangeStateForce(std::string("ConfigRequest"));
}

void UpdateControllerEx::ToFileDownload(std::shared_ptr<DiffFileList> downloadList,
                                        FileType fileType) {
  // The listener is created in Init together with the machine, so this check also guards the
  // dereference of m_file_download below.
  if (!m_state_machine) return;
  // The list and its type are stored before the change, so that the state finds them as soon as it
  // is entered.
  m_file_download->DownloadList = std::move(downloadList);
  m_file_download->fileType = fileType;
  m_state_machine->ChangeStateForce(std::string("FileDownload"));
}

void UpdateControllerEx::ToFileExtract() {
  if (m_state_machine) m_state_machine->ChangeStateForce(std::string("FileExtract"));
}

void UpdateControllerEx::ToUpdateFinish() {
  if (m_state_machine) m_state_machine->ChangeStateForce(std::string("UpdateFinish"));
}

void UpdateControllerEx::ToUpdateError(LoadingError error) {
  if (!m_state_machine) return;
  // OnStateEnter builds its tip from this code, so it must be in place before the change.
  m_update_error->SetUpdateError(error);
  m_state_machine->ChangeStateForce(std::string("UpdateError"));
}

void UpdateControllerEx::SetZipFileList(std::vector<std::string> zip_file_list) {
  // Only stores the list; entering the extract state takes a separate ToFileExtract call. Before
  // Init there is no listener and the list is dropped.
  if (m_file_extract) m_file_extract->extractList = std::move(zip_file_list);
}

bool UpdateControllerEx::IsUpdateError() const {
  if (!m_is_inited || !m_state_machine) return false;
  // Both sides are optionals, so a sink without a current state compares unequal and the answer is
  // false.
  return m_state_machine->GetSinkRunState(m_main_sink_name) ==
         std::optional<std::string>("UpdateError");
}

std::string UpdateControllerEx::CurrentStateName() const {
  if (!m_state_machine) return {};
  // An empty string stands both for a missing machine and for a sink with no current state.
  return m_state_machine->GetSinkRunState(m_main_sink_name).value_or("");
}

void UpdateControllerEx::Update(float deltaTime) {
  if (isUpdateFinish || !m_state_machine) return;
  m_state_machine->Update(deltaTime);
}

host::RoutineHandle UpdateControllerEx::StartRoutine(host::Routine routine) {
  // A routine still starts when the hook has been emptied, through the same default the hook has
  // initially.
  if (hooks.StartYieldletFunc) return hooks.StartYieldletFunc(std::move(routine));
  return Hooks::DefaultStartYieldletFunc(std::move(routine));
}

std::shared_ptr<UILoadPanel> UpdateControllerEx::PanelOrGoOn(const std::string& state) {
  auto panel = UILoadPanel::Instance();
  if (!panel) QLog::LogWarning("[keypath] {0} goes on without a loading panel", state);
  return panel;
}

void UpdateControllerExHooks::DefaultResetDownloads() { DownloadManager::Instance().Reset(); }

void UpdateControllerExHooks::DefaultAddBatchDownload(std::shared_ptr<DiffFileList> list,
                                                      DownloadAllComplete callback,
                                                      FileType fileType) {
  // The conditional yields a new DiffFileList, so the manager is handed a copy of the shared list,
  // or an empty list when the pointer is null.
  DownloadManager::Instance().AddBatchDownload(list ? *list : DiffFileList(), std::move(callback),
                                               fileType);
}

float UpdateControllerExHooks::DefaultShowDownSize() {
  return DownloadManager::Instance().ShowDownSize();
}

float UpdateControllerExHooks::DefaultTotalDownSize() {
  return DownloadManager::Instance().TotalDownSize();
}

float UpdateControllerExHooks::DefaultShowDownSpeed() {
  // Bytes per millisecond, which is the KB/s the progress line shows.
  return DownloadManager::Instance().ShowDownSpeed();
}

void UpdateControllerExHooks::DefaultUnzipFile(std::vector<std::string> files,
                                               std::function<void(bool)> callback) {
  // The flow only needs to know whether extraction worked, so the result is narrowed to a bool
  // here and the exact value survives only in the log line.
  ZipLoader::Instance().UnzipFile(
      std::move(files), [callback = std::move(callback)](ZipLoader::UnzipResult result) {
        if (result != ZipLoader::UnzipResult::Success) {
          QLog::LogError("[KeyPath] unzip ended with result {0}", static_cast<int>(result));
        }
        if (callback) callback(result == ZipLoader::UnzipResult::Success);
      });
}

host::RoutineHandle UpdateControllerExHooks::DefaultStartYieldletFunc(host::Routine routine) {
  // The driver's slot once it is filled; before that the host scheduler, so a routine is never
  // dropped unrun.
  if (CommonProxy::StartYieldletFuncFun) return CommonProxy::StartYieldletFunc(std::move(routine));
  return host::RoutineScheduler::Start(nullptr, std::move(routine));
}

}  // namespace orv
