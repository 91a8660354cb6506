// The driver's reload into the game after the update, and the game start. All routines here run
// on the driver's object; each step ends with a wait, so no two steps share a frame.

#include <exception>
#include <string>

#include "engine/core/client_info.h"
#include "engine/core/lua_binder.h"
#include "engine/core/lua_loader.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/driver/x_client_proxy.h"
#include "engine/effects/fx_manager.h"
#include "engine/log/q_log.h"
#include "engine/models/model_data_manager.h"
#include "engine/net/protocal_analyze.h"
#include "engine/resources/res_service.h"
#include "engine/resources/shader_manager.h"
#include "engine/scene/terrain_helper.h"
#include "engine/ui/ui_resource_manager.h"
#include "engine/updater/update_controller_ex.h"
#include "host/loop/host.h"
#include "host/loop/time.h"

namespace orv {
namespace {

// One call into Lua by the routines: a missing function is reported by the Lua state manager, a
// Lua error is logged here, and the caller goes on with its next step either way.
template <typename F>
void LuaStep(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    QLog::LogError("[keypath] {0} failed: {1}", what, e.what());
  }
}

void SetFrameHooks() {
  LuaScriptMgr& mgr = LuaScriptMgr::Instance();
  LuaStep("SetLuaUpdateFun", [&] { mgr.SetLuaUpdateFun("update"); });
  LuaStep("SetLuaFixedUpdateFun", [&] { mgr.SetLuaFixedUpdateFun("fixedUpdate"); });
  LuaStep("SetLuaLateUpdateFun", [&] { mgr.SetLuaLateUpdateFun("lateUpdate"); });
}

// After an update that downloaded files the effect dependency list may have changed.
void ReadEffectDependencyConfig() {
  LuaStep("FxManager.ReadEffectDependencyConfig", [] {
    if (FxManager* fx = FxManager::GetInstance()) fx->ReadEffectDependencyConfig();
  });
}

}  // namespace

host::Routine xClientProxy::RegisterAllYieldlet() {
  while (!LuaBinder::RegisterAllStep()) co_await host::NextFrame();
}

host::Routine xClientProxy::Reload() {
  // Step 0 runs as soon as the routine is started.
  QLog::Log("[keypath] xClientProxy_Reload_begin at Time: {0}", host::Time::realtimeSinceStartup());
  ClientInfo::ReadAllConfig();
  co_await host::NextFrame();

  // 1: the script packages, in the versions the update left. Without them there is no game.
  if (!LuaLoader::Instance().ReloadPak()) {
    QLog::Log("[keypath] LuaLoad reload pak error");
    StopOnError(LuaLoader::Instance().LoadError());
    co_return;
  }
  co_await host::NextFrame();

  // 2: the Lua state for the game, then every remaining binding.
  ResService::Instance().ClearList();
  {
    LuaScriptMgr& mgr = LuaScriptMgr::Instance();
    mgr.PushGlobalIndexToLua(kBindingLayerGlobal, true);
    mgr.PushGlobalIndexToLua("OPEN_LUA_GC", true);
    mgr.PushGlobalIndexToLua("OPEN_DEBUG_MODULE", ClientInfo::open_debug_module);
    mgr.PushGlobalIndexToLua("OPEN_JUDGE_FUNCTION_EXIST", true);
  }
  LuaStep("LuaLoader.Start", [] { LuaLoader::Instance().Start(); });
  {
    host::RoutineHandle registration = StartYieldletFunc(RegisterAllYieldlet());
    co_await registration;
  }

  // 3: an empty frame.
  co_await host::NextFrame();

  // 4: "main.lua", once the bindings are all in.
  LoadMainLua();
  co_await host::NextFrame();

  // 5: the UI resources, then the scene settings.
  LuaStep("UIResourceManager.Reload", [] { UIResourceManager::Instance().Reload(); });
  TerrainHelper::GetInstance()->Reload();
  co_await host::NextFrame();

  // 6: resume a reconnected game, or start the game.
  UpdateControllerEx& update = UpdateControllerEx::Instance();
  if (IsReConnect) {
    LuaScriptMgr& mgr = LuaScriptMgr::Instance();
    LuaStep("ReloadFile reload", [&] { mgr.ReloadFile("reload"); });
    SetFrameHooks();
    LuaStep("ReConnectSuccess", [&] { mgr.CallLuaFunction("ReConnectSuccess"); });
    // A reconnect after an update that downloaded files re-reads the effect list and reloads
    // the shader bundle too; the running game is not started again.
    if (update.bHasUpdate) {
      ReadEffectDependencyConfig();
      ShaderManager::Instance().LoadShaderBundle(
          nullptr, [] {}, true);
      update.bHasUpdate = false;
    }
  } else if (update.bHasUpdate) {
    ReadEffectDependencyConfig();
    ShaderManager::Instance().LoadShaderBundle(
        nullptr, [] { StartYieldletFunc(StartLuaAfterShaderComplete()); }, true);
    update.bHasUpdate = false;
  } else {
    StartYieldletFunc(StartLuaAfterShaderComplete());
  }
  QLog::Log("[keypath] xClientProxy_Reload_end at Time: {0}", host::Time::realtimeSinceStartup());
}

void xClientProxy::StopOnError(const std::string& cause) {
  const std::string text = cause.empty() ? std::string("the game could not start") : cause;
  QLog::LogError("[keypath] The game cannot start: {0}", text);
  if (mStopCause.empty()) mStopCause = text;
  if (instance) instance->OnQuitGame();
  host::Host::Quit();
}

void xClientProxy::LoadMainLua() {
  if (!LuaBinder::register_over || mLoadMainLua) return;
  QLog::LogWarning("LoadMainLua");
  LuaScriptMgr::Instance().DoFile("main.lua");
  mLoadMainLua = true;
}

// The wait for the shaders logs its first frame and then at most once per interval, with the
// number of frames waited so far; a shader bundle that failed for good ends it.
host::Routine xClientProxy::StartLuaAfterShaderComplete() {
  int waited = 0;
  double last_line = 0;
  while (!ShaderManager::Instance().CheckAllShaderLoadComplete()) {
    if (ShaderManager::Instance().CheckAllShaderLoadFailed()) {
      mShaderLoadFailed = true;
      QLog::LogError(
          "[keypath] Shader bundle failed to load, can't start lua!!! (waited {0} frames)", waited);
      co_return;
    }
    const double now = host::Time::realtimeSinceStartupAsDouble();
    if (waited == 0 || now - last_line >= kShaderWaitLogInterval) {
      QLog::Log("Shader not load complete yet, can't start lua!!! (waited {0} frames)", waited);
      last_line = now;
    }
    ++waited;
    co_await host::NextFrame();
  }
  StartLua();
  co_await host::NextFrame();
}

void xClientProxy::StartLua() {
  LuaScriptMgr& mgr = LuaScriptMgr::Instance();
  LuaStep("start", [&] { mgr.CallLuaFunction("start"); });
  SetFrameHooks();
  LuaStep("OnCreateUiManager", [&] { mgr.CallLuaFunction("OnCreateUiManager"); });
  LuaStep("ModelDataManager.ReadModelDataSkinQuality",
          [] { ModelDataManager::Instance().ReadModelDataSkinQuality(); });
  LuaStep("ProtocalAnalyze.RegisterRecvCallback", [] { ProtocalAnalyze::RegisterRecvCallback(); });
}

}  // namespace orv
