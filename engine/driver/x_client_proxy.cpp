#include "engine/driver/x_client_proxy.h"

#include <chrono>
#include <exception>
#include <map>
#include <optional>

#include "engine/core/client_info.h"
#include "engine/core/config_switch_listeners.h"
#include "engine/core/lua_binder.h"
#include "engine/core/lua_collector.h"
#include "engine/core/lua_helper.h"
#include "engine/core/lua_loader.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/driver/lua_bindings.h"
#include "engine/effects/fx_manager.h"
#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/instance_registry.h"
#include "engine/foundation/mote_helper.h"
#include "engine/foundation/plinth_interface_adapter.h"
#include "engine/foundation/tween_alpha_and_pos_manager.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/models/mesh_holder.h"
#include "engine/models/model_data_manager.h"
#include "engine/models/model_resource_manager.h"
#include "engine/models/template_factory_manager.h"
#include "engine/net/http_accessor.h"
#include "engine/net/n_net_manager.h"
#include "engine/net/net_manager.h"
#include "engine/platform/hard_ware_quality.h"
#include "engine/platform/performance_module.h"
#include "engine/platform/platform_msg_handler.h"
#include "engine/platform/platform_sdk.h"
#include "engine/platform/plinth3d_helper.h"
#include "engine/platform/sound_manager.h"
#include "engine/platform/stat_helper.h"
#include "engine/platform/x_device.h"
#include "engine/resources/batch_manager.h"
#include "engine/resources/file_helper_ex.h"
#include "engine/resources/file_type.h"
#include "engine/resources/res_service.h"
#include "engine/resources/shader_manager.h"
#include "engine/resources/sync_res_loader.h"
#include "engine/scene/aoi.h"
#include "engine/scene/input_event_manager.h"
#include "engine/scene/smooth_module.h"
#include "engine/scene/terrain_helper.h"
#include "engine/ui/game_ui_manager.h"
#include "engine/ui/ui_resource_manager.h"
#include "engine/updater/diff_file_list.h"
#include "engine/updater/download_manager.h"
#include "engine/updater/mobile_json_table.h"
#include "engine/updater/ui_load_panel.h"
#include "engine/updater/ui_load_panel_control.h"
#include "engine/updater/update_controller_ex.h"
#include "engine/updater/www_downloader2.h"
#include "engine/updater/zip_loader.h"
#include "engine/updater/zip_package_manager.h"
#include "host/activity/host_activity.h"
#include "host/assets/asset_bundle.h"
#include "host/loop/time.h"
#include "host/scene/scene_object.h"
#include "host/screen/screen.h"
#include "host/system/process_memory.h"

namespace orv {
namespace {

float Now() { return host::Time::realtimeSinceStartup(); }

// Runs one call of a phase: a C++ exception of a manager is logged and the phase goes on.
template <typename F>
void Guarded(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    QLog::LogError("{0} failed: {1}", what, e.what());
  }
}

// The resource store's routines are plain per-frame steps under integer handles; each runs as one
// routine on the driver.
std::map<int, host::RoutineHandle>& StoreRoutines() {
  static std::map<int, host::RoutineHandle> routines;
  return routines;
}

host::Routine StepRoutine(ResService::RoutineStep step) {
  while (!step()) co_await host::NextFrame();
}

int StartStoreRoutine(ResService::RoutineStep step) {
  static int next_id = 0;
  auto& routines = StoreRoutines();
  std::erase_if(routines, [](const auto& entry) { return !entry.second.running(); });
  host::RoutineHandle handle = xClientProxy::StartYieldletFunc(StepRoutine(std::move(step)));
  if (!handle) return 0;
  routines[++next_id] = handle;
  return next_id;
}

void StopStoreRoutine(int id) {
  auto& routines = StoreRoutines();
  auto it = routines.find(id);
  if (it == routines.end()) return;
  xClientProxy::StopYieldletFunc(it->second);
  routines.erase(it);
}

// A device query of a service slot: the host activity or the companion library answers, and a
// failing call (no activity, no such method, no such entry point) is logged and answers what the
// empty slot would, so the caller (the driver's creation among them) goes on.
template <typename T, typename... A>
T AskHost(const char* what, T (*query)(A...), T neutral, A... args) {
  try {
    return query(args...);
  } catch (const std::exception& e) {
    QLog::LogWarning("Plinth3DHelper.{0} failed: {1}", what, e.what());
    return neutral;
  }
}

}  // namespace

xClientProxy::~xClientProxy() {
  if (instance == this) instance = nullptr;
}

void xClientProxy::ResetStatics() {
  instance = nullptr;
  IsReConnect = false;
  m_upload_engine_error = false;
  mGetMemWarning = false;
  mGCDelayTime = CommonConst::AutoHandleUnLoadUnusedAssetTime;
  mNeedUnloadUnusedAssetsThreshold = 100000;
  mNeedUnloadUnusedAssetsWeight = 0;
  mNeedUnloadUnusedAssets = false;
  mLoadMainLua = false;
  mLastGcTime = 0;
  AssetsUnLoading = false;
  mShaderLoadFailed = false;
  mStopCause.clear();
}

void xClientProxy::ResetEngine() {
  // Every instance and class-wide state the engine made, the last made first.
  InstanceRegistry::ResetAll();
  // The hooks the driver installed in the lower floors at its creation.
  StoreRoutines().clear();
  CommonProxy::ClearSlots();
  ClientInfo::LuaStateProvider = nullptr;
  ConfigSwitchListeners::Remove("xClientProxy");
  HttpAccessor::StartYieldletFunc = nullptr;
  ResService::SetRoutineRunner(nullptr, nullptr);
  ResService::SetDownloaderFactory(nullptr);
  UpdateControllerEx::hooks = {};
  BatchManager::IsLoadingSceneFun = nullptr;
  MoteHelper::SmoothLevel = nullptr;
  PlatformSDK::ReConnectFun = nullptr;
  ResetStatics();
}

// ---- Creation step -------------------------------------------------------------------------

void xClientProxy::Awake() {
  instance = this;
  IsReConnect = false;
  if (!NNetManager::USE_NEWNETMODEL) StartRoutine(NetManager::EndOfFramePoll());
  Util::Initpath();
  SetDelegate();
  QLog::OpenLog(5);
  // The configuration is read after the opening; from then on its switches reach the logger.
  ConfigSwitchListeners::AddLogger();
  HardWareQuality::Init();
  // The window manager creates the Lua state manager (the configuration scripts below run in its
  // state); the UI resource manager is made when the loading panel is ready.
  GameUIManager::Instance();
  UILoadPanelControl::RegisterLoadingFunction(&UIResourceManager::CreateInstance);
  ShaderManager::Init();
  // The engine's own data-asset kinds, known before any bundle loads.
  MeshHolder::RegisterDecoder();
  CommonConst::InitLayers();
  ZipPackageManager::Instance().init();
  Setting();
  ResService::Instance().Reset(
      {&LuaLoader::SetInstancePakReader, &LuaLoader::SetInstancePakRefusedHandler});
  QLog::OpenPerformanceLog();
#ifndef NDEBUG
  QLog::Log("[keypath] engine layer debug build");
#endif
  // No collected runtime needs to be told about outside memory.
}

void xClientProxy::SetDelegate() {
  // What Lua can see, bound when the loader starts the state.
  LuaBinder::BindingList = &LuaBindings::Fill;
  // The batch manager asks without making the scene driver.
  // The mote callbacks pick their handler by the frame-rate smoothing level.
  MoteHelper::SmoothLevel = [] { return SmoothModule::Instance().GetSmoothLevel(); };
  BatchManager::IsLoadingSceneFun = [] {
    TerrainHelper* terrain = TerrainHelper::Existing();
    return terrain != nullptr && terrain->IsLoadingScene();
  };
  CommonProxy::FillSlots({
      .GCCollectFun = &xClientProxy::DoGCCollect,
      .UnloadUnusedAssetsFun = &xClientProxy::UnloadUnusedAssets,
      .SetGCWeightThresholdFun = &xClientProxy::SetGCWeightThreshold,
      .SetGCDelayTimeFun = &xClientProxy::SetGCDelayTime,
      .DoUnloadUnusedAssetsFun = &xClientProxy::DoUnloadUnusedAssets,
      .StartYieldletFuncFun = &xClientProxy::StartYieldletFunc,
      .StopYieldletFuncFun = &xClientProxy::StopYieldletFunc,
      .ResetFun = &xClientProxy::Reset,
      .LoadTextureFun = &SyncResLoader::LoadTexture,
      .LoadScenodeFromBundleFun = &SyncResLoader::LoadScenodeFromBundle,
      .LoadTextureFromBundleFun = &SyncResLoader::LoadTextureFromBundle,
      .GetFilePathWithVersionFun =
          [](const std::string& p) { return ResService::Instance().GetFilePathWithVersion(p); },
      .GetAssetPathFun = [](const std::string& p) { return Util::GetAssetPath(p); },
      .GetWritablePathFun = [](const std::string& p) { return Util::GetWritablePath(p); },
      .IsIos512MFun = [] { return XDevice::Instance().IsIos512M(); },
      .GetReadOnlyPathFun = [](const std::string& p) { return Util::GetReadOnlyPath(p); },
      .GetReadOnlyPathForLoadFromFileFun =
          [](const std::string& p) { return Util::GetReadOnlyPathForLoadFromFile(p); },
      .GetReadablePathForLoadFromFileFun =
          [](const std::string& p) { return Util::GetReadablePathForLoadFromFile(p); },
      .GetHTTPDownloadPathFun =
          [](const std::string& url, int version, bool bak) {
            return ClientInfo::GetHTTPDownloadPath(url, version, bak);
          },
      .GetReadablePathFun = [](const std::string& p) { return Util::GetReadablePath(p); },
      .GetDownStreamPathFun = [](const std::string& p) { return Util::GetDownStreamPath(p); },
      .GetDownWritablePathFun = [](const std::string& p) { return Util::GetDownWritablePath(p); },
      .GetDownReadOnlyPathFun = [](const std::string& p) { return Util::GetDownReadOnlyPath(p); },
      .ReadFileWithVersionFun =
          [](const std::string& p) { return ResService::Instance().ReadFileWithVersion(p); },
      .readBytesFromAssetsFun =
          [](const std::string& p) {
            return AskHost<std::optional<CommonProxy::Bytes>, const std::string&>(
                "readBytesFromAssets", &Plinth3DHelper::readBytesFromAssets, std::nullopt, p);
          },
      .SetIsFullPackageFun = CommonProxy::KeepSlot{},  // never filled
      .SetbSceneResDownloadFun = &ClientInfo::SetbSceneResDownload,
      .SetbPlayResDownloadFun = &ClientInfo::SetbPlayResDownload,
      .getNumberOfCPUCoresFun =
          [] { return AskHost("getNumberOfCPUCores", &Plinth3DHelper::getNumberOfCPUCores, 1); },
      .getCPUMaxFreqKHzFun =
          [] { return AskHost("getCPUMaxFreqKHz", &Plinth3DHelper::getCPUMaxFreqKHz, 1); },
      .AddBatchDownloadFun =
          [](const std::vector<std::string>& list, int size, CommonProxy::DownloadAllComplete done,
             FileType type) {
            DownloadManager::Instance().AddBatchDownload(list, size, std::move(done), type);
          },
      .GetMemoryVailFun = [] { return AskHost("memory_vail", &Plinth3DHelper::memory_vail, 0.0f); },
      // The resident set in MB.
      .GetUsedMemoryFun =
          [] { return static_cast<int>(host::ProcessMemory::ResidentSetBytes() >> 20); },
      .getDeviceModelFun = [] { return XDevice::Instance().getDeviceModel(); },
      .ClearLuaPakFun = [] { LuaLoader::Instance().ClearLuaPak(); },
      .GetLuaPakCountFun = [] { return LuaLoader::Instance().GetLuaPakCount(); },
      // The host message receiver keeps the reply callbacks of host-performed GETs.
      .SetHttpCallBackFun = &PlatformMsgHandler::SetHttpCallBack,
      .SetResLevelFun = &ClientInfo::SetResLevel,
      .ReadLoadingModuleStringFun =
          [](const std::string& key, std::string& value) {
            ClientInfo::ReadLoadingModuleString(key, value);
          },
      .AddBatchDownload2Fun =
          [](const DiffFileList& list, CommonProxy::DownloadAllComplete done, FileType type) {
            DownloadManager::Instance().AddBatchDownload(list, std::move(done), type);
          },
      .SetObjectAndChildrenLayerFun = &Util::SetObjectAndChildrenLayer,
      .GetChildFun = &Util::GetChild,
      .getNativeHeapAllocateSizeFun =
          [] {
            return AskHost("getNativeHeapAllocateSize", &Plinth3DHelper::getNativeHeapAllocateSize,
                           0.0f);
          },
      .GetTotalDownSizeFun = [] { return DownloadManager::Instance().TotalDownSize(); },
      .GetShowDownSizeFun = [] { return DownloadManager::Instance().ShowDownSize(); },
      .GetShowDownSpeedFun = [] { return DownloadManager::Instance().ShowDownSpeed(); },
      .SetAssetsUnLoadingFun = &xClientProxy::SetAssetsUnLoading,
  });
  DownloadManager::Instance();

  // Services of the lower layers that run routines on the driver or read the Lua state.
  ClientInfo::LuaStateProvider = [] { return LuaScriptMgr::Instance().L(); };
  // The script start is timed by the statistics helper; LuaHelper asks the device for its memory.
  LuaLoader::BeginTimerFun = [](const std::string& name) {
    StatHelper::Instance().BeginTimer(name);
  };
  LuaLoader::EndTimerFun = [](const std::string& name) { StatHelper::Instance().EndTimer(name); };
  LuaHelper::MemoryVailFun = &Plinth3DHelper::memory_vail;
  // The logger and the HTTP workers follow their own switches; the driver takes the rest.
  ConfigSwitchListeners::Add("xClientProxy", &xClientProxy::TakeConfigSwitches);
  HttpAccessor::StartYieldletFunc = &xClientProxy::StartYieldletFunc;
  ResService::SetRoutineRunner(&StartStoreRoutine, &StopStoreRoutine);
  // The update flow's services.
  UpdateControllerEx::Hooks& hooks = UpdateControllerEx::hooks;
  // Downloads, sizes and extraction keep their defaults (the download manager, the unzip worker).
  hooks.StartReload = [] { StartYieldletFunc(Reload()); };
  hooks.StartYieldletFunc = &xClientProxy::StartYieldletFunc;
  // The login the configuration step may open while the update runs: no Lua callback yet. A host
  // that cannot open it is logged and the update goes on.
  hooks.OpenLogin = [] {
    try {
      PlatformSDK::Instance().OpenLogin({});
    } catch (const std::exception& e) {
      QLog::LogWarning("PlatformSDK.OpenLogin failed: {0}", e.what());
    }
  };
  // The step web logs of the first run and of the SDK login during loading.
  hooks.FirstTimeGame = &PlatformMsgHandler::FirstTimeGame;
  hooks.WebLog = &PlatformMsgHandler::WebLog;
  // The update restart from Lua takes the reconnect branch of the next reload.
  PlatformSDK::ReConnectFun = [] {
    IsReConnect = true;
    mLoadMainLua = false;
  };
  PlatformSDK::ShowUpdatePanelFun = [] {
    if (auto panel = UILoadPanel::OpenLoadingView(nullptr, nullptr)) panel->Init();
    UpdateControllerEx::Instance().ToShowPanel();
  };

  // The resource store downloads with the thread-pool downloader.
  WWWDownloader2::InstallAsResServiceDownloader();
  // Filling the slots creates the script loader (and the resource store, just below).
  LuaLoader::Instance();
}

void xClientProxy::Setting() {
  host::Screen::SetSleepTimeout(host::Screen::NeverSleep);
  if (auto size = ClientInfo::ReadScreenSetting()) {
    host::Screen::SetResolution(size->first, size->second, false);
  }
  ClientInfo::ReadAllConfig();
  Util::SetParams();
}

void xClientProxy::TakeConfigSwitches(const ClientEngineSwitches& s) {
  m_upload_engine_error = s.upload_engine_error;
  mGCDelayTime = s.gc_time;
  StatHelper::SetNeedShowErrorWindow(s.error_printer);
  StatHelper::SetUploadLuaError(s.upload_lua_error);
  PerformanceModule::TakeConfigSwitches(s);
}

// ---- Routines on the driver ----------------------------------------------------------------

host::RoutineHandle xClientProxy::StartYieldletFunc(host::Routine routine) {
  if (instance == nullptr) {
    QLog::LogError("StartYieldletFunc: no driver to run the routine");
    return {};
  }
  return instance->StartRoutine(std::move(routine));
}

void xClientProxy::StopYieldletFunc(const host::RoutineHandle& handle) {
  if (instance != nullptr) instance->StopRoutine(handle);
}

// ---- Start-up over the first three frames --------------------------------------------------

void xClientProxy::FirstInit() {
  UILoadPanel::OpenLoadingView(nullptr, nullptr);
  QLog::Log("[keypath] xClientProxy engine version {0}", kEngineVersion);
  LuaCollector::Instance().Init();
  host::Object::DontDestroyOnLoad(gameObject());
  if (auto panel = UILoadPanel::Instance()) {
    panel->Init();
    panel->StartProcess(0.05f, "0");
  }
  QLog::Log("[keypath] xClientProxy_FirstInit_end");
}

void xClientProxy::Init() {
  QLog::Log("[keypath] xClientProxy_Init_begin");
  HardWareQuality::PrintDeviceInfo();
  PlatformMsgHandler::Init();
  if (m_upload_engine_error && host_log_subscription_ == 0) {
    QLog::Log("[keypath] engine error forwarding on");
    host_log_subscription_ =
        PlinthInterfaceAdapter::RegisterExceptionHandler(&xClientProxy::HandleLog);
  }
  LuaLoader::Instance().Init();
  ResService::Instance();
  HttpAccessor::Instance().Start();
  UpdateControllerEx::Instance().Init();
  UpdateControllerEx::Instance().ToShowPanel();
  Guarded("FxManager.ReadEffectDependencyConfig", [] {
    if (FxManager* fx = FxManager::GetInstance()) fx->ReadEffectDependencyConfig();
  });
  ShaderManager::Instance().LoadShaderBundle(nullptr, nullptr, false);
  mLastGcTime = Now();
  QLog::Log("[keypath] xClientProxy_Init_end");
}

void xClientProxy::Update() {
  if (!mBInit) {
    ++mFrameCount;
    if (mFrameCount == 1) return;
    if (mFrameCount == 2) {
      FirstInit();
      return;
    }
    // Set before Init runs so that a failing manager cannot replay the start-up every frame.
    mBInit = true;
    Init();
  }
  FrameStep(host::Time::deltaTime());
}

// ---- The phases ------------------------------------------------------------------------------

void xClientProxy::FrameStep(float dt) {
  Mark("LuaLoader.FrameRegister");
  Guarded("LuaLoader.FrameRegister", [] { LuaBinder::FrameRegister(); });
  if (NNetManager::USE_NEWNETMODEL) {
    Mark("NNetManager.UpdateCheckOnCompleted");
    Guarded("NNetManager.UpdateCheckOnCompleted", [] { NNetManager::UpdateCheckOnCompleted(); });
  }
  Mark("LuaScriptMgr.Update");
  LuaScriptMgr::Instance().Update();
  Mark("UpdateControllerEx.Update");
  Guarded("UpdateControllerEx.Update", [dt] { UpdateControllerEx::Instance().Update(dt); });
  Mark("ModelDataManager.OnUpdate");
  Guarded("ModelDataManager.OnUpdate", [] { ModelDataManager::Instance().OnUpdate(); });
  Mark("FxManager.OnUpdate");
  Guarded("FxManager.OnUpdate", [dt] {
    if (FxManager* fx = FxManager::GetInstance()) fx->OnUpdate(dt);
  });
  Mark("InputEventManager.OnUpdate");
  Guarded("InputEventManager.OnUpdate", [dt] { InputEventManager::Instance()->OnUpdate(dt); });
  // The tracker's reports see the positions the Lua update set in this frame.
  Mark("Aoi.OnUpdate");
  Guarded("Aoi.OnUpdate", [] { Aoi::Instance().OnUpdate(); });
  Mark("StatHelper.OnUpdate");
  Guarded("StatHelper.OnUpdate", [] { StatHelper::OnUpdate(); });
  Mark("HttpAccessor.OnUpdate");
  Guarded("HttpAccessor.OnUpdate", [] { HttpAccessor::Instance().OnUpdate(); });
  Mark("DownloadManager.Update");
  Guarded("DownloadManager.Update", [] { DownloadManager::Instance().Update(); });
  Mark("ResService.Update");
  Guarded("ResService.Update", [dt] { ResService::Instance().Update(dt); });
  Mark("ZipLoader.Update");
  Guarded("ZipLoader.Update", [] { ZipLoader::Instance().Update(); });
  Mark("SoundManager.OnUpdate");
  Guarded("SoundManager.OnUpdate", [] {
    if (auto sound = SoundManager::GetInstance()) sound->OnUpdate();
  });
  Mark("SmoothModule.OnUpdate");
  Guarded("SmoothModule.OnUpdate", [] { SmoothModule::Instance().OnUpdate(); });
  Mark("UIResourceManager.OnUpdate");
  Guarded("UIResourceManager.OnUpdate", [] { UIResourceManager::Instance().OnUpdate(); });
  Mark("CheckUnloadUnusedAssets");
  CheckUnloadUnusedAssets();
  // Engine frame numbers: the first periodic unload comes at frame 500 or later.
  const int frame = host::Time::frameCount();
  if (frame - mLastGCFrameCount >= mGCFrameCount) {
    Mark("IUnloadUnusedAssetsEx");
    IUnloadUnusedAssetsEx();
    mLastGCFrameCount = frame;
  }
}

void xClientProxy::FixedUpdate() {
  if (mBInit) FixedStep();
}

void xClientProxy::FixedStep() {
  Mark("LuaScriptMgr.FixedUpdate");
  LuaScriptMgr::Instance().FixedUpdate();
}

void xClientProxy::LateUpdate() {
  if (mBInit) LateStep();
}

void xClientProxy::LateStep() {
  const auto began = std::chrono::steady_clock::now();
  // Model-created callbacks reach Lua first, before the batches' completions of this frame.
  Mark("ModelDataManager.OnLateUpdate");
  Guarded("ModelDataManager.OnLateUpdate", [] { ModelDataManager::Instance().OnLateUpdate(); });
  Mark("BatchManager.OnLateUpdate");
  if (BatchManager* batches = BatchManager::instance()) {
    Guarded("BatchManager.OnLateUpdate", [batches] { batches->OnLateUpdate(); });
  }
  Mark("LuaScriptMgr.LateUpate");
  LuaScriptMgr::Instance().LateUpate();
  const int frame = host::Time::frameCount();
  auto& tweens = *TweenAlphaAndPosManager::Instance();
  if (tweens.CheckUninstallDue(frame)) {
    Mark("TweenAlphaAndPosManager.CheckUninstall");
    tweens.CheckUninstallSchedule(frame);
  }
  if (first) {
    first = false;
    const float took =
        std::chrono::duration<float>(std::chrono::steady_clock::now() - began).count();
    QLog::Log("ModelDataManager.first update {0}", took);
  }
}

// ---- Unload bookkeeping ----------------------------------------------------------------------

void xClientProxy::CheckUnloadUnusedAssets() {
  if (Now() - mLastGcTime >= mGCDelayTime) {
    mLastGcTime = Now();
    DoUnloadUnusedAssets(false);
  }
}

void xClientProxy::UnloadUnusedAssets(int weight) {
  // A scene load drops the request: the scene change unloads when it ends.
  if (TerrainHelper* terrain = TerrainHelper::Existing(); terrain && terrain->IsLoadingScene()) {
    return;
  }
  mNeedUnloadUnusedAssets = true;
  mNeedUnloadUnusedAssetsWeight += weight;
}

void xClientProxy::DoUnloadUnusedAssets(bool) {
  mNeedUnloadUnusedAssets = false;
  mNeedUnloadUnusedAssetsWeight = 0;
  mLastGcTime = Now();
}

void xClientProxy::IUnloadUnusedAssetsEx() {
  AssetsUnLoading = true;
  std::shared_ptr<host::AsyncOperation> op = host::AssetBundle::UnloadUnusedAssets();
  if (op) op->OnCompleted(&xClientProxy::OnUnloadComplete);
  mLastGcTime = Now();
  AssetsUnLoading = false;
}

void xClientProxy::OnUnloadComplete(host::AsyncOperation& op) {
  if (!op.isDone()) return;
  try {
    DoGCCollect();
    mNeedUnloadUnusedAssets = false;
    mNeedUnloadUnusedAssetsWeight = 0;
  } catch (const std::exception& e) {
    QLog::LogError("xClientProxy collection after unloading unused assets failed: {0}", e.what());
  }
}

void xClientProxy::DoGCCollect() {
  if (auto* mgr = LuaScriptMgr::GetInstance(0)) lua_gc(mgr->L(), LUA_GCCOLLECT, 0);
}

void xClientProxy::ImmediateClearCache() {
  // The UI resources nobody shows go first; then templates and model resources nobody uses,
  // before the keep times are halved: the halving then shortens only what comes afterwards.
  // Templates before models, so the references they held are given back in time.
  UIResourceManager::Instance().TryUnloadUIResouce(true);
  if (auto* factories = TemplateFactoryManager::GetInstance())
    factories->ImmediateReleaseAllUnUsedFactory();
  if (auto* models = ModelResourceManager::GetInstance()) models->ImmediateReleaseAllUnUsedCache();
  CommonConst::TemplateFactoryCacheTime *= 0.5f;
  CommonConst::ModelResCacheTime *= 0.5f;
}

void xClientProxy::GetMemWarning() {
  if (mGetMemWarning) return;
  ImmediateClearCache();
  DoUnloadUnusedAssets(false);
  if (auto* mgr = LuaScriptMgr::GetInstance(0)) lua_gc(mgr->L(), LUA_GCCOLLECT, 0);
  mGetMemWarning = true;
}

// ---- Engine log forwarding -------------------------------------------------------------------

void xClientProxy::HandleLog(std::string_view condition, std::string_view stackTrace,
                             host::LogType type) {
  if (condition.empty()) return;
  if (condition == " ") {
    QLog::LogWarning("HandleLog: condition is \" \"");
    return;
  }
  if (type != host::LogType::Error && type != host::LogType::Exception) return;
  std::string& sb = CommonConst::StringBuffer();
  sb.clear();
  sb += " type :";
  sb += host::LogTypeName(type);
  sb += " \t condition :";
  sb += condition;
  sb += "\n stackTrace :";
  sb += stackTrace;
  sb += "\n";
  // Copied out: the logger may run code that uses the shared builder.
  const std::string text = sb;
  sb.clear();
  if (condition.find("LuaScriptException") != std::string_view::npos ||
      condition.find("LuaLog") != std::string_view::npos) {
    QLog::LuaLog(1, text);
  } else {
    QLog::LogError(text);
  }
}

void xClientProxy::OnDisable() {
  if (host_log_subscription_ != 0) {
    PlinthInterfaceAdapter::UnregisterExceptionHandler(host_log_subscription_);
    host_log_subscription_ = 0;
  }
}

// ---- Quit --------------------------------------------------------------------------------------

void xClientProxy::OnQuitGame(const std::string&) {
  if (quit_done_) return;
  quit_done_ = true;
  QLog::Log("[keypath] xClientProxy_OnQuitGame_begin");
  // A quit before any game script ran (during the update) has no "Stop" to call; once
  // "main.lua" ran, a missing "Stop" is the game's fault and is reported by the call.
  auto* mgr = LuaScriptMgr::GetInstance(0);
  if (mgr && (mLoadMainLua || mgr->IsFuncExists("Stop"))) {
    try {
      mgr->CallLuaFunction("Stop");
    } catch (const std::exception& e) {
      QLog::LogError("xClientProxy_OnQuitGame Stop failed: {0}", e.what());
    }
  }
  if (auto* http = HttpAccessor::GetInstance(0)) {
    Guarded("HttpAccessor.OnDestroy", [http] { http->OnDestroy(); });
  }
  if (auto* res = ResService::GetInstance(0)) {
    Guarded("ResService.OnDestroy", [res] { res->OnDestroy(); });
  }
  Guarded("InputEventManager.Destory", [] { InputEventManager::TearDown(); });
  Guarded("NNetManager.Destory", [] { NNetManager::Destory(); });
  QLog::Log("[keypath] xClientProxy_OnQuitGame_end");
}

void xClientProxy::OnCancleGameStart() { OnQuitGame(); }

void xClientProxy::OnApplicationQuit() { OnQuitGame(); }

void xClientProxy::OnDestroy() {
  OnQuitGame();
  if (instance == this) instance = nullptr;
}

bool xClientProxy::OnMessage(std::string_view method, const std::string& arg) {
  if (method == "GetMemWarning") {
    GetMemWarning();
    return true;
  }
  if (method == "OnCancleGameStart") {
    OnCancleGameStart();
    return true;
  }
  if (method == "OnQuitGame") {
    OnQuitGame(arg);
    return true;
  }
  return false;
}

}  // namespace orv
