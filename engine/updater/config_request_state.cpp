/*
 * Drives the configuration request step of the resource update, from the first HTTP request to the
 * choice between finishing, failing and downloading. OnStateEnter checks the device and sends the
 * first request, and OnStateUpdate adds a backup request and repeats until a reply is accepted.
 * MobileConfigCallBack copies an accepted reply into ClientInfo and, when versions differ, hands
 * its table to DoUpdateStaff, which reaches GoToDownload directly or through ResourceCheck.
 * ClientInfo::remoteResVersion must therefore be set before those three run. Work that finishes
 * later carries a weak alive token and a run number, so an answer for an earlier entry is dropped.
 */
#include "engine/updater/config_request_state.h"

#include <exception>
#include <filesystem>
#include <utility>

#include "engine/core/client_info.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/net/http_accessor.h"
#include "engine/net/http_parser.h"
#include "engine/platform/plinth3d_helper.h"
#include "engine/platform/x_device.h"
#include "engine/resources/file_helper_ex.h"
#include "engine/resources/res_service.h"
#include "engine/updater/loading_error.h"
#include "engine/updater/mobile_table.h"
#include "engine/updater/ui_load_panel.h"
#include "engine/updater/update_controller_ex.h"
#include "host/http/http_client.h"

namespace orv {
namespace {

// Relative path: its existence is tested under the writable root, while FileHelperEx receives it
// as it stands.
constexpr const char* kPendingList = "pack/rawpack/tmp_download.json";

// The result may be null, so each user tests it and the update flow goes on without a panel.
std::shared_ptr<UILoadPanel> Panel() { return UILoadPanel::Instance(); }

void ShowTip(const std::string& text) {
  if (auto p = Panel()) p->ShowTips(text);
}

void SetTarget(float target) {
  if (auto p = Panel()) p->StartProcess(target);
}

void EndBar() {
  if (auto p = Panel()) p->EndProcess();
}

int LocalVersion() { return ClientInfo::localResVersion(); }

// A provider, when set, takes precedence over the script manager. The result is null when there is
// neither a provider nor a manager.
lua_State* LuaState() {
  if (ClientInfo::LuaStateProvider) return ClientInfo::LuaStateProvider();
  LuaScriptMgr* mgr = LuaScriptMgr::GetInstance(0);
  return mgr ? mgr->L() : nullptr;
}

// A platform query whose host call may fail: the failure is logged and `fallback` answers.
template <typename T, typename F>
T Ask(const char* what, F query, T fallback) {
  // Only exceptions derived from std::exception turn into the fallback; anything else passes
  // through to the caller. Each call site picks the fallback that suits its own decision.
  try {
    return query();
  } catch (const std::exception& e) {
    QLog::LogWarning("[KeyPath] {0} unavailable: {1}", what, e.what());
    return fallback;
  }
}

}  // namespace

ConfigRequestState::ConfigRequestState(UpdateControllerEx* controller) : controller_(controller) {}

// Without a state machine the state counts as not current, so late callbacks do nothing.
bool ConfigRequestState::IsCurrent() const {
  auto* m = controller_->machine();
  return m && m->IsInState(StateName());
}

// Appends its own "?", so configUrl must not already carry a query. The integer values go in
// unencoded because their decimal form needs no escaping. If the channel query fails, channel_id
// is sent empty and the request still goes out.
std::string ConfigRequestState::BuildRequestUrl(const std::string& configUrl) {
  std::string channel = Ask<std::string>(
      "channel id", [] { return XDevice::Instance().getChannelId(); }, "");
  return configUrl + "?ditch_name=" + host::http::QueryEncode(ClientInfo::DitchName) +
         "&os_type=" + host::http::QueryEncode(CommonProxy::GetOsType()) +
         "&local_res_version=" + std::to_string(LocalVersion()) +
         "&level=" + std::to_string(ClientInfo::ResLevel()) +
         "&sdk_version=" + host::http::QueryEncode(ClientInfo::LocalSDKVersion) +
         "&channel_id=" + host::http::QueryEncode(channel) +
         "&app_version=" + host::http::QueryEncode(ClientInfo::AppVersion);
}

void ConfigRequestState::OnStateEnter(StateMachine::StateMachineState*) {
  QLog::Log("Enter State: {0}", StateName());
  // Starts a new run: replies, answers and check routines that captured the previous number no
  // longer match and stop themselves.
  ++run_;
  _tipsConfig = LoadingText("request_mobile_config", "正在发送更新请求");
  _bConfigResponsed = false;
  _bConfigResponseFailedTimes = 0;
  _resendConfig = false;
  _requestCount = 0;
  auto& hooks = UpdateControllerEx::hooks;
  // With no reachability hook the value is 2, so a missing hook never blocks the update. A value
  // outside 0 to 2 is logged as Unknown and also lets the flow continue.
  int reach = hooks.InternetReachability ? hooks.InternetReachability() : 2;
  static const char* kReach[] = {"NotReachable", "ReachableViaCarrierDataNetwork",
                                 "ReachableViaLocalAreaNetwork"};
  QLog::Log(std::string("网络状态：") + (reach >= 0 && reach <= 2 ? kReach[reach] : "Unknown"));
  // With bIsAppstore set, a missing network does not end the flow here; the request is still sent
  // and the timers in OnStateUpdate decide.
  if (reach == 0 && !ClientInfo::bIsAppstore) {
    controller_->ToUpdateError(LoadingError::LS_NO_INTERNET_ERROR);
    return;
  }
  // A failed query counts as a usable card, so only a definite "no" stops the update.
  if (!Ask<bool>(
          "sd card state", [] { return Plinth3DHelper::checkSDCardUsable(); }, true)) {
    controller_->ToUpdateError(LoadingError::LS_SD_CARD_UNMOUNT);
    return;
  }
  ShowTip(_tipsConfig);
  // Earlier downloads and pending writes are stopped before the store is started again, and all of
  // it happens before the request whose reply may start new downloads.
  if (hooks.ResetDownloads) hooks.ResetDownloads();
  ResService::Instance().StopDownloadOrWriteFile();
  ResService::Instance().Start();
  StartMobileConfigReqGet(ClientInfo::ConfigUrl);
}

// Several requests can be in flight at once, since the backup and the repeats do not cancel
// earlier ones. MobileConfigCallBack sorts out which reply counts.
void ConfigRequestState::StartMobileConfigReqGet(const std::string& configUrl) {
  std::string url = BuildRequestUrl(configUrl);
  QLog::Log("[EngineKeyPath]>>>>>>>>StartMobileConfigReqGet:url {0}", url);
  std::weak_ptr<int> alive = alive_;
  int run = run_;
  HttpAccessor::Instance().StartRequestGetEx(
      url,
      [this, alive, run](const HttpRequestResult& result) {
        // The token is tested first because this may already be destroyed; run_ and IsCurrent can
        // be read only after that.
        if (alive.expired()) return;
        if (run != run_ || !IsCurrent()) {
          QLog::Log("[KeyPath] configuration reply after the request state ended, ignored: {0}",
                    result.Url);
          return;
        }
        MobileConfigCallBack(result);
      },
      15000, 3, std::nullopt);
}

void ConfigRequestState::OnStateUpdate(StateMachine::StateMachineState*, float elapseTime) {
  // An accepted reply stops both timers and the progress creep, so no further request goes out
  // during this run.
  if (_bConfigResponsed) return;
  _requestTime += elapseTime;
  if (_requestTime > 15) {
    // The count covers repeats, not the request made on entry. Repeats are sent while it is 0, 1
    // and 2; when the next window runs out at 3, the flow ends with an error after four requests
    // to the main address.
    if (_requestCount >= 3) {
      controller_->ToUpdateError(LoadingError::LS_CONFIG_FILE_ERROR);
      return;
    }
    StartMobileConfigReqGet(ClientInfo::ConfigUrl);
    _requestTime = 0;
    ++_requestCount;
  }
  // Creeps from 0.05 towards 0.10 over the first ten seconds: at 4 s the target is 4 / 200 + 0.05
  // = 0.07. It stays below the 0.1 that an accepted reply sets, so the bar does not jump back.
  if (_requestTime < 10) SetTarget(_requestTime / 200 + 0.05f);
  // The backup address is tried once per entry, without waiting for the main request to fail.
  if (!_resendConfig) {
    _resendConfigTime += elapseTime;
    if (_resendConfigTime > 1) {
      _resendConfigTime = 0;
      _resendConfig = true;
      StartMobileConfigReqGet(ClientInfo::ConfigUrl2);
    }
  }
}

void ConfigRequestState::MobileConfigCallBack(const HttpRequestResult& result) {
  QLog::Log("key-path>> MobileConfigCallBack nCode: {0} error: {1}", result.Status, result.Error);
  if (_bConfigResponsed) {
    // A late status 1 or 2 must not abort an update that is already under way.
    QLog::Log("[KeyPath] mobile config already success, ignore the second config");
    return;
  }
  // The counter is shared by the main and backup addresses. A single 404 leaves the other request
  // a chance; the second one, from either address, ends the flow.
  if (result.Status == 404) {
    if (++_bConfigResponseFailedTimes >= 2) {
      QLog::Log("[KeyPath] 404 at first two times, directory to config error");
      controller_->ToUpdateError(LoadingError::LS_CONFIG_FILE_ERROR);
    }
    return;
  }
  // Other statuses and empty bodies are dropped without an error, because the timers in
  // OnStateUpdate will send the next request.
  if (result.Status != 200) return;
  if (result.Content.empty()) {
    QLog::Log("key-path>> MobileConfigCallBack empry response");
    return;
  }
  MobileJsonTable table;
  lua_State* L = LuaState();
  // Whatever throws before _bConfigResponsed is set leaves the reply unaccepted, so a broken reply
  // is logged and the retries go on. The status is checked before the Lua part runs, so a refused
  // reply does not change the Lua state.
  try {
    table = MobileJsonTable::Parse(HTTPParser::ParseVelmoroJson(result.Content));
    if (table.status == 2) {
      controller_->ToUpdateError(LoadingError::LS_CONFIG_DIFF_FILE_ERROR);
      return;
    }
    if (table.status == 1) {
      controller_->ToUpdateError(LoadingError::LS_CONFIG_FILE_ERROR);
      return;
    }
    std::string lua = HTTPParser::ParseVelmoroLua(result.Content);
    std::string error;
    if (!MobileTable::Run(L, lua, &error)) throw std::runtime_error("MobileTable: " + error);
    QLog::Log("[keypath]MobileTable_______   {0}", lua);
    QLog::Log("[keypath]remote_version_______{0}",
              MobileTable::GetString(L, "remote_version").value_or(""));
    // Set only after both the JSON and the Lua part have worked. From here on later replies are
    // ignored, and the values below are read from the table that this reply filled.
    _bConfigResponsed = true;
    SetTarget(0.1f);
  } catch (const std::exception& e) {
    QLog::Log("key-path>>>>>>>>http请求更新失败:{0}", e.what());
    QLog::LogStackTrace();
    return;
  }

  const int local = LocalVersion();
  const std::string os = CommonProxy::GetOsType();
  ClientInfo::remoteResVersion = MobileTable::GetInt(L, "remote_version");
  ClientInfo::resRoot = MobileTable::GetString(L, "res_root").value_or("");
  ClientInfo::resRootBak = MobileTable::GetString(L, "res_root_bak").value_or("");
  ClientInfo::UpdateOption = static_cast<ForceUpdateOption>(MobileTable::GetInt(L, "force_update"));
  // The key depends on the platform: for an os string x it is x_update_url. A missing key leaves
  // the address empty.
  ClientInfo::forceUpdateUrl = MobileTable::GetString(L, os + "_update_url").value_or("");
  ClientInfo::set_error_url(MobileTable::GetString(L, "error_url").value_or(""));
  ClientInfo::upLoad_clientLog_url = MobileTable::GetString(L, "upLoad_clientLog_url").value_or("");
  // Any non-zero value turns this flag on, while the switches below need exactly 1; a 2 would
  // enable this one and leave those off.
  ClientInfo::upLoad_last_clientLog_flag =
      MobileTable::GetInt(L, "upLoad_last_clientLog_flag") != 0;
  ClientInfo::bOpenUrlRewrite = MobileTable::GetInt(L, "open_urlrewrite") == 1;
  ClientInfo::IsOpenDllUpdate = MobileTable::GetInt(L, "open_dllupdate") == 1;
  ClientInfo::IsUpdateAfterLogin = MobileTable::GetInt(L, "update_after_login") == 1;
  // The reply can only switch this off. If the client starts with it disabled, the server's value
  // is not even read.
  if (ClientInfo::login_in_loading) {
    ClientInfo::login_in_loading = MobileTable::GetInt(L, "login_in_loading") == 1;
  }
  const int remote = ClientInfo::remoteResVersion;
  QLog::Log("key-path>>resRoot: {0}", ClientInfo::resRoot);
  QLog::Log("key-path>>localVersion[{0}]  remoteVersion[{1}]  tempVersion[{2}]", local, remote,
            ResService::Instance().GetTempVersion());
  QLog::Log("key-path>>force_update: {0}", static_cast<int>(ClientInfo::UpdateOption));
  QLog::Log("key-path>>forceUpdateUrl: {0}", ClientInfo::forceUpdateUrl);

  // Tested before the forced client update and the version comparison, so skipping bypasses both.
  // The reply's settings have already been copied by now and stay in effect.
  if (ClientInfo::bSkipUpdate) {
    ClientInfo::SetbSceneResDownload(false);
    ClientInfo::SetbPlayResDownload(false);
    QLog::Log("skip update");
    ShowTip(LoadingText("enter_game", "进入游戏中.."));
    EndBar();
    controller_->ToUpdateFinish();
    return;
  }
  if (ClientInfo::CheckClientNeedUpdate()) return;  // forced client update: the flow stops here
  if (auto p = Panel()) p->ShowLoadCircle(false);
  // prelogin_flag is not reset on entry, so login is opened at most once in this object's
  // lifetime, even if the state is entered again.
  if (ClientInfo::LoginMode == 1 && ClientInfo::login_in_loading && prelogin_flag) {
    QLog::Log("login_in_loading");
    auto& hooks = UpdateControllerEx::hooks;
    if (hooks.WebLog) hooks.WebLog("arouse_sdk");
    if (hooks.OpenLogin) hooks.OpenLogin();
    prelogin_flag = false;
  }
  QLog::Log("[KeyPath]no need to open resource download");
  ClientInfo::SetbPlayResDownload(false);
  ClientInfo::SetbSceneResDownload(false);
  // Any difference counts, so a remote version lower than the local one also starts an update.
  if (remote != local) {
    QLog::Log("key-path>>>>>>>>游戏资源需要更新");
    if (auto p = Panel()) p->ShowHideProgress(true);
    controller_->bHasUpdate = true;
    DoUpdateStaff(std::move(table));
  } else {
    QLog::Log("[KeyPath]MobileConfigCallBack set remote version download is true ");
    controller_->ToUpdateFinish();
  }
}

// Picks the route by comparing the store's temporary version with the other two. With local 100
// and remote 120, temp 120 means an interrupted download to resume, temp 100 means nothing was
// begun and the reply's list is used directly, and temp 110 means leftovers of another update, so
// the files are checked first. MobileConfigCallBack calls this only when remote and local differ;
// if all three are equal, no branch runs.
void ConfigRequestState::DoUpdateStaff(MobileJsonTable table) {
  const int temp = ResService::Instance().GetTempVersion();
  const int remote = ClientInfo::remoteResVersion;
  const int local = LocalVersion();
  const FileType type = table.zip_mode == 1 ? FileType::ZipFile : FileType::NormalFile;
  if (table.zip_mode == 1) {
    controller_->SetZipFileList(table.diff_file_list ? table.diff_file_list->Paths()
                                                     : std::vector<std::string>{});
  }
  if (temp == remote && temp != local) {
    std::error_code ec;
    // The error_code form does not throw; a failed lookup reads as "not there" and leads to the
    // full check.
    if (std::filesystem::exists(Util::GetWritablePath(kPendingList), ec)) {
      QLog::Log("[keypath] update with tmp_download.json");
      std::string error;
      auto pending = DiffFileList::FromJsonText(FileHelperEx::ReadAllText(kPendingList), &error);
      // A broken list is not fatal: table.diff_file_list stays untouched and the reply's whole
      // list is downloaded.
      if (!pending) {
        QLog::Log("[KeyPath] tmp_download.json is broken, go to download diff list");
      } else {
        // The list is a hint stored every few arrivals: a file it no longer names but whose row
        // did not survive (a power cut may take the newest rows) is fetched again.
        if (table.diff_file_list && type == FileType::NormalFile) {
          ResService& store = ResService::Instance();
          for (const auto& [path, info] : table.diff_file_list->list()) {
            if (!info || pending->Contains(path)) continue;
            // If the stored list names a and the reply names a, b and c, then b and c are looked
            // up in the store and only the outdated ones are added. The size grows with each
            // addition because GoToDownload compares it with the free space.
            if (store.CheckIsNeedUpdate(path, info->version)) {
              pending->Add(path, info);
              pending->size += info->size;
            }
          }
        }
        // The stored list takes the place of the reply's, so files that already arrived are not
        // fetched again.
        table.diff_file_list = std::make_shared<DiffFileList>(std::move(*pending));
      }
      GoToDownload(std::move(table), type);
    } else {
      QLog::Log("[KeyPath] Can't find tmp_download.json");
      UpdateControllerEx::StartRoutine(ResourceCheck(std::move(table), type));
    }
  } else if (temp != remote && temp == local) {
    QLog::Log("[keypath] update with diff_file_list");
    GoToDownload(std::move(table), type);
  } else if (temp != remote && temp != local) {
    QLog::Log("[keypath] resource check diff_file_list");
    UpdateControllerEx::StartRoutine(ResourceCheck(std::move(table), type));
  }
}

// Adds the two version list files, checks the free space, asks before using mobile data and then
// starts the download. The list is shared with the table rather than copied, so the additions show
// in every holder of it.
void ConfigRequestState::GoToDownload(MobileJsonTable table, FileType fileType) {
  auto list = table.diff_file_list ? table.diff_file_list : std::make_shared<DiffFileList>();
  const int remote = ClientInfo::remoteResVersion;
  // An empty list ends the update only if the versions match. Otherwise the two version list files
  // are still downloaded.
  if (list->Empty() && LocalVersion() == remote) {
    EndBar();
    controller_->ToUpdateFinish();
    return;
  }
  ShowTip(LoadingText("downing_files", "正在下载最新文 件"));
  const std::string os = CommonProxy::GetOsType();
  const std::string remote_key = "/version/remote/" + os + "_remote_file.json";
  const std::string remain_key = "/version/remote/" + os + "_remain_file.json";
  // The presence test keeps an entry that a resumed list already carries and prevents its size
  // from being counted twice.
  if (!list->Contains(remote_key)) {
    list->Add(remote_key, DataInfo{0, table.remote_file_md5, remote, table.remote_file_size});
    list->size += table.remote_file_size;
  }
  if (!list->Contains(remain_key)) {
    list->Add(remain_key, DataInfo{0, table.remain_file_md5, remote, table.remain_file_size});
    list->size += table.remain_file_size;
  }
  // The reply's list MD5s are optional: without one the list is fetched unchecked.
  for (const std::string& key : {remote_key, remain_key}) {
    // Runs for both keys even when the entry came with the list and was not added above.
    auto info = list->Find(key);
    if (info && info->md5.empty()) {
      QLog::LogWarning("[KeyPath] GoToDownload no md5 for {0}, it is downloaded without a check",
                       key);
      info->check_md5 = false;
    }
  }
  // If the free space is unknown the fallback is the largest value, so the check below passes and
  // the download is attempted.
  int64_t space = Ask<int64_t>(
      "free space", [] { return Plinth3DHelper::getSDCardAvailaleSize(); }, INT64_MAX);
  QLog::Log("[KeyPath] Available system space: {0}", space);
  if (space < list->size) {
    controller_->ToUpdateError(LoadingError::LS_SPACE_NOT_ENOUGH);
    return;
  }
  // Counts as mobile only when a cellular link is up and Wi-Fi is not; with both connected no
  // question is asked.
  bool mobile = Ask<bool>(
      "network kind",
      [] {
        return (Plinth3DHelper::is2GConnected() || Plinth3DHelper::is3GConnected() ||
                Plinth3DHelper::is4GConnected()) &&
               !Plinth3DHelper::isWifiConnected();
      },
      false);
  QLog::Log("flag{0}", mobile);
  if (mobile) {
    QLog::Log("GoToDownload");
    const std::string question =
        LoadingText("confirm_update_tips", "你当前未使用Wifi，是否使用手机流量下载资源?");
    ShowTip(question);
    std::weak_ptr<int> alive = alive_;
    int run = run_;
    // Holds the list by shared pointer because the player may answer long after this method and
    // its table are gone. The guard drops an answer given after the state was left or entered
    // anew.
    auto answer = [this, alive, run, list, fileType](bool yes) {
      if (alive.expired() || run != run_ || !IsCurrent()) return;
      if (yes) {
        QLog::Log("[KeyPath]GoToDownload User sure to download resource without wifi");
        controller_->ToFileDownload(list, fileType);
      } else {
        QLog::Log("[KeyPath]GoToDownload User cancel download");
        controller_->ToUpdateError(LoadingError::LS_USER_CANCEL_UPDATE);
      }
    };
    if (auto panel = Panel()) {
      panel->ShowConfirmUpdateButton(true, static_cast<int>(list->size), answer);
      return;
    }
    // Never on mobile data without the player's yes: with no panel the host's dialog asks, and
    // a host that cannot ask counts as a no.
    QLog::Log("[KeyPath]GoToDownload no loading panel, asking through the host dialog");
    // The question can be captured by reference because Ask runs the query before it returns.
    answer(Ask<bool>(
        "mobile data dialog", [&] { return Plinth3DHelper::popConfirmAlertView(question); },
        false));
    return;
  }
  controller_->ToFileDownload(list, fileType);
}

// Compares the listed files with the local store over several frames and passes on only the
// outdated ones. The table is taken by value so that it lives in the coroutine across suspensions.
host::Routine ConfigRequestState::ResourceCheck(MobileJsonTable table, FileType fileType) {
  std::weak_ptr<int> alive = alive_;
  const int run = run_;
  // Must be asked after every suspension and before any member is touched, since the object may
  // have been destroyed or the state entered again in the meantime.
  auto gone = [&] { return alive.expired() || run != run_ || !IsCurrent(); };
  const int remote = ClientInfo::remoteResVersion;
  auto list = table.diff_file_list ? table.diff_file_list : std::make_shared<DiffFileList>();
  if (list->Empty()) {
    if (LocalVersion() == remote) {
      SetTarget(1);
      controller_->ToUpdateFinish();
    } else {
      QLog::Log(
          "[keypath] GoToDownload ClientInfo.localResVersion[{0}] "
          "ClientInof.remoteResVersion[{1}]",
          LocalVersion(), remote);
      GoToDownload(std::move(table), fileType);
    }
    co_return;
  }
  // In zip mode the per-file comparison is skipped and the list goes on whole.
  if (table.zip_mode == 1) {
    GoToDownload(std::move(table), FileType::ZipFile);
    co_return;
  }
  _tipsConfig = LoadingText("resource_check", "正在检查资源");
  if (auto p = Panel()) p->ShowSimpleTipsPanel(_tipsConfig);
  co_await host::NextFrame();
  if (gone()) co_return;
  QLog::Log("[keypath] ResourceCheck begin");
  // Outdated entries are collected in a separate list, since the source list must not change while
  // the loop is suspended in the middle of it. Its size is summed anew for the space check.
  auto out = std::make_shared<DiffFileList>();
  out->file_type = list->file_type;
  int seen = 0;
  for (const auto& [path, info] : list->list()) {
    if (ResService::Instance().CheckIsNeedUpdate(path, info->version)) {
      out->Add(path, info);
      out->size += info->size;
    }
    // Gives up the main thread after every hundredth file: 250 entries pause after 100 and 200.
    if (++seen % 100 == 0) {
      co_await host::NextFrame();
      if (gone()) co_return;
    }
  }
  // Nothing outdated is not enough to finish: if the version still differs, GoToDownload runs with
  // the empty list and fetches the version list files.
  if (out->Empty() && LocalVersion() == remote) {
    SetTarget(1);
    controller_->ToUpdateFinish();
  } else {
    QLog::Log(
        "[keypath] GoToDownload  outResList.list.Count[{0}]  "
        "ClientInfo.localResVersion[{1}] ClientInfo.remoteResVersion[{2}]",
        static_cast<int>(out->Count()), LocalVersion(), remote);
    table.diff_file_list = out;
    GoToDownload(std::move(table), fileType);
  }
  QLog::Log("[keypath] ResourceCheck end");
  if (auto p = Panel()) p->CloseSimpletipsPanel();
}

}  // namespace orv
