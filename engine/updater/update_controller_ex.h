#pragma once
// The single update controller: builds the update state machine (sink "update_main", seven
// states with listener callbacks), moves between them only by forced changes by name, and is
// ticked by the driver once per frame until the finish state has started the reload.
//
// The controller owns its machine and its seven listener objects; the machine refers to the
// listeners. The services of the flow that other subsystems provide are reached through the
// settable `Hooks`. A default-made `Hooks` reaches the real pieces: the download bookkeeping
// (DownloadManager), the unzip worker (ZipLoader) and the driver's routine slot
// (CommonProxy::StartYieldletFunc, the host scheduler while that slot is empty). The platform
// messages and the reload routine have no default: the driver fills them. Tests replace single
// hooks; a hook set to empty is logged and the flow takes the failure path it would take if the
// service had failed. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/singleton.h"
#include "engine/resources/down_res_info.h"
#include "engine/updater/diff_file_list.h"
#include "engine/updater/game_state_machine.h"
#include "engine/updater/loading_error.h"
#include "engine/updater/mobile_json_table.h"
#include "host/loop/routine.h"

namespace orv {

class ShowLoadingPanelState;
class UILoadPanel;
class FirstTimeGameState;
class ConfigRequestState;
class FileDownloadState;
class FileExtractState;
class UpdateFinishState;
class UpdateErrorState;

// The services of the update flow that other subsystems provide (see UpdateControllerEx).
struct UpdateControllerExHooks {
  using DownloadAllComplete =
      std::function<void(DownloadResult result, const std::vector<std::string>& file_list)>;

  // The real pieces behind the default hooks.
  static void DefaultResetDownloads();
  static void DefaultAddBatchDownload(std::shared_ptr<DiffFileList> list,
                                      DownloadAllComplete callback, FileType fileType);
  static float DefaultShowDownSize();
  static float DefaultTotalDownSize();
  static float DefaultShowDownSpeed();
  static void DefaultUnzipFile(std::vector<std::string> files, std::function<void(bool)> callback);
  static host::RoutineHandle DefaultStartYieldletFunc(host::Routine routine);

  // Download bookkeeping: end any batch; start one (an empty list completes at once with
  // SUCCESS); the shown and total sizes in MB and the speed in KB/s.
  std::function<void()> ResetDownloads = &DefaultResetDownloads;
  std::function<void(std::shared_ptr<DiffFileList>, DownloadAllComplete, FileType)>
      AddBatchDownload = &DefaultAddBatchDownload;
  std::function<float()> ShowDownSize = &DefaultShowDownSize;
  std::function<float()> TotalDownSize = &DefaultTotalDownSize;
  std::function<float()> ShowDownSpeed = &DefaultShowDownSpeed;
  // Unzip worker: extracts the packages; the callback gets success on the main thread.
  std::function<void(std::vector<std::string>, std::function<void(bool)>)> UnzipFile =
      &DefaultUnzipFile;
  // Platform: 0 not reachable, 1 carrier data, 2 local network (the default when unset).
  std::function<int()> InternetReachability;
  std::function<void()> FirstTimeGame;
  std::function<void(const std::string&)> WebLog;
  std::function<void()> OpenLogin;
  // The driver's reload routine ("start the reload").
  std::function<void()> StartReload;
  // Starts a routine resumed once per frame on the driver.
  std::function<host::RoutineHandle(host::Routine)> StartYieldletFunc = &DefaultStartYieldletFunc;
};

class UpdateControllerEx : public Singleton<UpdateControllerEx> {
 public:
  using DownloadAllComplete = UpdateControllerExHooks::DownloadAllComplete;
  using Hooks = UpdateControllerExHooks;
  static inline Hooks hooks;

  UpdateControllerEx();
  ~UpdateControllerEx();
  UpdateControllerEx(const UpdateControllerEx&) = delete;
  UpdateControllerEx& operator=(const UpdateControllerEx&) = delete;

  void Init();
  void ToShowPanel();
  void ToFirstTimeGame();
  void ToConfigRequest();
  void ToFileDownload(std::shared_ptr<DiffFileList> downloadList, FileType fileType);
  void ToFileExtract();
  void ToUpdateFinish();
  void ToUpdateError(LoadingError error);
  void SetZipFileList(std::vector<std::string> zip_file_list);
  bool IsUpdateError() const;
  void Update(float deltaTime);

  static host::RoutineHandle StartRoutine(host::Routine routine);
  // The one rule for a flow without a loading panel: it goes on. The panel, or null after the
  // line "[keypath] {state} goes on without a loading panel".
  static std::shared_ptr<UILoadPanel> PanelOrGoOn(const std::string& state);

  bool m_is_inited = false;
  bool isUpdateFinish = false;
  bool bHasUpdate = false;
  const std::string m_main_sink_name = "update_main";

  StateMachine::GameStateMachine* machine() const { return m_state_machine.get(); }
  std::string CurrentStateName() const;
  ConfigRequestState& config_request() { return *m_config_request; }
  FileDownloadState& file_download() { return *m_file_download; }
  UpdateFinishState& update_finish() { return *m_update_finish; }
  UpdateErrorState& update_error() { return *m_update_error; }

 private:
  std::unique_ptr<StateMachine::GameStateMachine> m_state_machine;
  std::unique_ptr<ShowLoadingPanelState> m_show_loading_panel;
  std::unique_ptr<FirstTimeGameState> m_first_time_game;
  std::unique_ptr<ConfigRequestState> m_config_request;
  std::unique_ptr<FileDownloadState> m_file_download;
  std::unique_ptr<FileExtractState> m_file_extract;
  std::unique_ptr<UpdateFinishState> m_update_finish;
  std::unique_ptr<UpdateErrorState> m_update_error;
};

}  // namespace orv
