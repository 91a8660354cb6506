/*
 * Ends the update flow: entry shows the final tip and lets the loading bar run out, and each tick
 * then checks whether the bar is done before calling Reload. Reload commits the version, places
 * the code module, refreshes the resource service and starts the driver's reload. It shares
 * isUpdateFinish with the controller, which stops ticking once the flag is set.
 */
#include "engine/updater/update_finish_state.h"

#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/client_info.h"
#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/json_helper.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/resources/file_helper_ex.h"
#include "engine/resources/res_service.h"
#include "engine/updater/download_manager.h"
#include "engine/updater/loading_error.h"
#include "engine/updater/ui_load_panel.h"
#include "engine/updater/update_controller_ex.h"
#include "host/files/files.h"

namespace orv {

namespace fs = std::filesystem;

void UpdateFinishState::OnStateEnter(StateMachine::StateMachineState*) {
  QLog::Log("Enter State: {0}", StateName());
  if (auto p = UILoadPanel::Instance()) {
    p->ShowLoadCircle(false);
    p->ShowTips(LoadingText("enter_game", "进入游戏中.."));
    p->EndProcess();
  }
  if (!CommonProxy::IsFullPackage()) {
    ResService::Instance().CheckRemoteFileList();
    QLog::Log("===>> start download remain files in order");
    // 4 files per frame is the value in force unless the config call overwrites it.
    int per_frame = 4;
    ClientInfo::ReadConfigNumber("res_backdownload_cntPerF", per_frame);
    CommonConst::BackGDownloadCntPerF = per_frame;
  }
}

void UpdateFinishState::OnStateUpdate(StateMachine::StateMachineState*, float) {
  // Without a panel there is no bar to wait for.
  auto p = UpdateControllerEx::PanelOrGoOn(StateName());
  if (!p || p->GetIsProcessEnd()) Reload();
}

void UpdateFinishState::SetDllStatus(bool replace, bool update) {
  nlohmann::ordered_json j;
  j["Replace"] = replace;
  j["Update"] = update;
  if (!FileHelperEx::WriteAllText("dll_status.txt", JsonHelper::ToJson(j))) {
    QLog::LogError("[keypath] write dll_status.txt failed");
  }
}

void UpdateFinishState::MoveCodeModule() {
  const std::string os = CommonProxy::GetOsType();
  const std::string source = Util::GetWritablePath("misc/" + os + "/orv.bytes");
  const std::string target = Util::GetWritablePath("misc/" + os + "/orv.bytes.new");
  std::error_code ec;
  // Three outcomes: with the switch on and a fresh module present, it is moved and the status says
  // Replace; otherwise an existing ".new" file gives Update; with neither, dll_status.txt is left
  // untouched.
  if (ClientInfo::IsOpenDllUpdate && fs::exists(source, ec)) {
    SetDllStatus(true, false);
    host::Files& files = host::Files::Current();
    std::string error;
    // A ".new" file from an earlier update is cleared so the rename finds its target name free.
    files.Remove(target);
    if (!files.Rename(source, target, &error)) {
      QLog::LogError("[keypath] move code module failed: {0}", error);
    }
  } else if (fs::exists(target, ec)) {
    SetDllStatus(false, true);
  }
}

void UpdateFinishState::Reload() {
  // Reload is public and may be called outside the tick, so the flag is checked here too;
  // ToShowPanel clears it for the next flow.
  if (controller_->isUpdateFinish) return;
  ResService& res = ResService::Instance();
  if (!ClientInfo::bSkipUpdate) {
    // With bSkipUpdate set, the local version, the code module and the pending list all stay as
    // they are, while the version list is still reloaded and the driver's reload still starts.
    ClientInfo::set_localResVersion(ClientInfo::remoteResVersion);
    MoveCodeModule();
  }
  if (controller_->bHasUpdate) res.ClearResourceStatusCache();
  res.ReloadRemoteVersionJson();
  if (!ClientInfo::bSkipUpdate) {
    // The committed version is the one every read follows: nothing of an unfinished download is
    // left to resume, and no copy an abandoned update left may shadow what its list names.
    host::Files::Current().Remove(Util::GetWritablePath(DownloadManager::kPendingList));
    // The version is switched before ForgetStaleCopies runs, so the clean-up happens with the
    // committed version already in place.
    res.SetTempVersion(ClientInfo::remoteResVersion);
    res.ForgetStaleCopies();
  }
  if (UpdateControllerEx::hooks.StartReload) {
    UpdateControllerEx::hooks.StartReload();
  } else {
    // The steps below still run without a reload routine, so the flow counts as finished and this
    // error is logged once instead of on each frame.
    QLog::LogError("[keypath] no reload routine to start");
  }
  res.StopDownloadThread();
  ClientInfo::SetbSceneResDownload(false);
  ClientInfo::SetbPlayResDownload(false);
  controller_->isUpdateFinish = true;
}

}  // namespace orv
