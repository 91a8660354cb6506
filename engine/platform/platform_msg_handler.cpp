/*
 * Routes the host activity's named text messages to the engine services that answer them, and
 * keeps the few process-wide switches those services share. OnMessage compares the name, hands the
 * argument on and turns an exception into a log line. GET answers take a path of their own:
 * SetHttpCallBack queues a Lua function, and HttpGetResponse takes the front one off for each
 * answer. Init should run once the Lua state exists, because the crash switch and the development
 * upload address come from Lua tables; StartPostUpload later uses that address.
 */
#include "engine/platform/platform_msg_handler.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/client_info.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/string_util.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/net/http_accessor.h"
#include "engine/net/http_manager.h"
#include "engine/platform/phone_services.h"
#include "engine/platform/platform_sdk.h"
#include "engine/platform/plinth3d_helper.h"
#include "engine/platform/x_device.h"
#include "engine/resources/file_helper_ex.h"
#include "engine/resources/res_service.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/lua/stack.h"
#include "host/lua/state.h"
#include "host/scene/scene_object.h"

namespace orv {
namespace {

constexpr const char* kReceiverObject = "GameMain";
constexpr const char* kCrashConfig = "platform/crashConfig.lua";
constexpr const char* kLastLog = "last_orvgame.log";

// "<n chars>": the length of a text that must not reach the (uploaded) log.
std::string LengthOnly(const std::string& text) {
  return "<" + std::to_string(StringUtil::Utf16Length(text)) + " chars>";
}

// Restores the Lua stack top on leaving a scope.
struct TopKeeper {
  explicit TopKeeper(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
  // Runs on early returns and on C++ exceptions alike, so whatever was pushed since construction
  // is dropped. A pointer from lua_tostring must therefore be copied into a std::string before the
  // scope ends.
  ~TopKeeper() { lua_settop(L_, top_); }
  lua_State* L_;
  int top_;
};

}  // namespace

// ---- Life cycle -------------------------------------------------------------------------------

void PlatformMsgHandler::Init() {
  if (auto main = host::SceneObject::Find(kReceiverObject)) {
    // The check makes a repeated Init harmless to the scene object: a second call finds the
    // component and adds none.
    if (!main->GetComponent<PlatformMsgHandler>()) main->AddComponent<PlatformMsgHandler>();
  }
  // If the read fails the switch keeps the value it had, which is false at start-up.
  ReadPlatformConfigBool("open_zrcrash", is_open_zrcrash);
  if (auto L = LuaScriptMgr::Instance().L()) {
    TopKeeper keep(L);
    // PushPath leaves the value on the stack and returns its type. Any type but a string leaves
    // dev_clientlog_url as it was, and StartPostUpload refuses to upload for the development
    // channel while that is empty.
    if (host::lua::PushPath(L, "PlatformTable.common.dev_clientlog_url") == LUA_TSTRING) {
      dev_clientlog_url = lua_tostring(L, -1);
    }
  }
  QLog::Log("PlatformMsgHandler Init, is_open_zrcrash: {0}", is_open_zrcrash);
  if (is_open_zrcrash) {
    QLog::Log("open_zrcrash");
    Plinth3DHelper::openCrashReport();
  }
}

std::shared_ptr<PlatformMsgHandler> PlatformMsgHandler::GetInstance() {
  // After OnDestroy has run, callers get null without a scene lookup, so each of them must be
  // ready for a null result.
  if (isDestory) return nullptr;
  {
    std::lock_guard<std::mutex> g(lockObject);
    // The cache is a weak pointer and does not keep the component alive. Once the component is
    // gone, lock() gives null and the scene object is searched again.
    if (auto cached = instance.lock()) return cached;
    auto main = host::SceneObject::Find(kReceiverObject);
    if (!main) return nullptr;
    auto found = main->GetComponent<PlatformMsgHandler>();
    // A null result is stored as an empty weak pointer, so a component added later is still found
    // by the next call.
    instance = found;
    return found;
  }
}

void PlatformMsgHandler::OnEnable() {
  isPause = false;
  isFocus = false;
}

// The flag is static: it speaks for the whole class and outlives this component.
void PlatformMsgHandler::OnDestroy() { isDestory = true; }

void PlatformMsgHandler::OnApplicationPause(bool paused) {
  isPause = paused;
  QLog::Log("PlatformMsgHandler isPause: {0}, isFocus: {1}", isPause, isFocus);
  // A script error is caught here so that the SDK event below is still sent. The calls below stand
  // outside the try, so an exception from the pause or return callback goes on to the caller.
  try {
    LuaScriptMgr::Instance().CallLuaFunction("OnBackstageFlag", paused);
  } catch (const std::exception& e) {
    QLog::LogError("PlatformMsgHandler OnBackstageFlag failed: {0}", e.what());
  }
  if (paused) {
    PlatformSDK::Instance().CallPauseEvent();
  } else {
    PlatformSDK::Instance().CallReBackEvent();
  }
}

void PlatformMsgHandler::OnApplicationFocus(bool focused) {
  isFocus = focused;
  host::HostLog::Log("PlatformMsgHandler isPause: " + std::string(isPause ? "True" : "False") +
                     ", isFocus: " + (isFocus ? "True" : "False"));
}

void PlatformMsgHandler::OnApplicationQuit() { QLog::QuitGame(); }

// ---- Host messages ----------------------------------------------------------------------------

bool PlatformMsgHandler::OnMessage(std::string_view method, const std::string& arg) {
  // These names are accepted and logged but trigger nothing else. Listing them keeps them from
  // being reported to the caller as unknown.
  static const char* const kLifeCycle[] = {"OnStart", "OnPause", "OnStop", "OnRestart", "OnResume"};
  try {
    if (method == "LoginResult") {
      QLog::Log(">>>>><<<<< LoginResult -> {0}", LengthOnly(arg));
      PlatformSDK::Instance().nativeLoginCallback(arg);
    } else if (method == "ImagePicker_OnPickFinish") {
      QLog::Log(">>>>><<<<< ImagePicker_OnPickFinish -> {0}", arg);
      ImagePicker::Instance().OnPickFinish(arg);
    } else if (method == "IflytekVoiceHelper_OnVoiceFinish") {
      IflytekVoiceHelper::Instance().OnVoiceFinish(arg);
    } else if (method == "IflytekVoiceHelper_OnVolumeChange") {
      // The volume arrives as text and is converted here; the recorder's volume message below is
      // passed on as text instead.
      IflytekVoiceHelper::Instance().OnVolumeChange(StringUtil::ToInt32(arg));
    } else if (method == "SoundRecorderHelper_OnRecordFinish") {
      SoundRecorder::Instance().nativeOnRecordFinish(arg);
    } else if (method == "SoundRecorderHelper_VolumeChanged") {
      SoundRecorder::Instance().nativeOnVolumeChanged(arg);
    } else if (method == "QuitGame") {
      QLog::Log("QuitGame begin");
      host::Host::Quit();
    } else if (method == "ClearVersionFile") {
      // Reset has to return before the quit is requested, otherwise the game could end with the
      // old state in place.
      ResService::Instance().Reset();
      host::Host::Quit();
    } else if (method == "CallScriptFunc") {
      PlatformSDK::Instance().CallScriptFunc(arg);
    } else if (method == "HttpGetResponse") {
      HttpGetResponse(arg);
    } else {
      for (const char* name : kLifeCycle) {
        if (method == name) {
          QLog::Log("PlatformMsgHandler>>>>><<<<< " + std::string(name) + " -> ");
          return true;
        }
      }
      // False means only that no branch knows the name. A known message whose handler threw is
      // logged below and still returns true.
      return false;
    }
  } catch (const std::exception& e) {
    QLog::LogError("PlatformMsgHandler.{0} failed: {1}", std::string(method), e.what());
  }
  return true;
}

// ---- Configuration ----------------------------------------------------------------------------

void PlatformMsgHandler::ReadPlatformConfigBool(const std::string& key, bool& flag) {
  try {
    lua_State* L = LuaScriptMgr::Instance().L();
    if (!L) throw std::runtime_error("no Lua state");
    // Built after the null check, because its constructor already reads the stack top.
    TopKeeper keep(L);
    if (host::lua::PushPath(L, "PlatformTable.common") != LUA_TTABLE) {
      throw std::runtime_error("PlatformTable.common is not a table");
    }
    // A missing key pushes nil, which is not a failure: value stays 0 and the flag becomes false.
    // The flag keeps its old value only when something throws.
    lua_getfield(L, -1, key.c_str());
    double value = 0;
    // lua_type is used because lua_isnumber also accepts numeric strings, and those must take the
    // ToInt32 branch.
    if (lua_type(L, -1) == LUA_TNUMBER) {
      value = lua_tonumber(L, -1);
    } else if (lua_type(L, -1) == LUA_TSTRING) {
      value = StringUtil::ToInt32(lua_tostring(L, -1));
    } else if (lua_type(L, -1) == LUA_TBOOLEAN) {
      value = lua_toboolean(L, -1);
    } else if (!lua_isnil(L, -1)) {
      throw std::runtime_error(key + " is a " + lua_typename(L, lua_type(L, -1)));
    }
    // Written as a negated "less than" so that NaN, which fails every comparison, is refused too.
    // The limit is 2 to the power 31 on both sides, so exactly -2147483648 is refused as well.
    if (!(std::fabs(value) < 2147483648.0)) throw std::overflow_error(key + " does not fit");
    // lrint rounds to the nearest integer, ties to even in the default rounding mode: 0.4 and 0.5
    // give 0 and so false, 0.6 gives 1 and so true.
    flag = std::lrint(value) != 0;
  } catch (const std::exception& e) {
    QLog::Log("Read Config Error: {0}", e.what());
  }
}

void PlatformMsgHandler::ReadCrashConfig() {
  std::string error;
  // The readable file comes first; the packaged copy is tried when that file is empty, is not
  // text, or fails to load or run. A script that failed halfway may already have set some globals
  // before the second one runs.
  if (RunCrashConfigText(FileHelperEx::ReadAllText(kCrashConfig), error)) return;
  QLog::Log("Load crashConfig error, try to reload crashConfig from asset : {0}", error);
  auto packaged = FileHelperEx::ReadAllBytesInStreamingAsset(kCrashConfig);
  const std::string text = packaged ? std::string(packaged->begin(), packaged->end()) : "";
  // Tested apart from an empty file, so that the log tells "not packaged" from "empty or missing".
  if (!packaged) {
    error = std::string(kCrashConfig) + " is not packaged";
  } else if (RunCrashConfigText(text, error)) {
    return;
  }
  QLog::Log("Load crashConfig error, stop the game : {0}", error);
}

bool PlatformMsgHandler::RunCrashConfigText(const std::string& text, std::string& error) {
  // A configuration is source text: a precompiled chunk is never run from here.
  if (!text.empty() && text.front() == '\x1b') {
    error = std::string(kCrashConfig) + " is not text";
    return false;
  }
  // Empty text is a valid Lua chunk that does nothing. Without this test it would count as success
  // and ReadCrashConfig would never reach the packaged copy.
  if (text.empty()) {
    error = std::string(kCrashConfig) + " is empty or missing";
    return false;
  }
  lua_State* L = LuaScriptMgr::Instance().L();
  TopKeeper keep(L);
  // Both calls return 0 on success, and a failed load skips the pcall; either failure leaves its
  // error value on top. The "@" marks the chunk name as a file name, so Lua messages start with
  // the path and line number.
  if (luaL_loadbuffer(L, text.data(), text.size(), ("@" + std::string(kCrashConfig)).c_str()) ||
      lua_pcall(L, 0, 0, 0)) {
    // An error value can be a table or nil, which has no text to show. The string is copied into
    // error before the stack is restored.
    error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "unknown error";
    return false;
  }
  return true;
}

// ---- Host GETs and step logs ------------------------------------------------------------------

void PlatformMsgHandler::SetHttpCallBack(const host::lua::FunctionRef& call_back) {
  // An empty reference takes a place too. One entry per request, in request order, is what keeps
  // the answers matched: one missing or extra entry shifts every later answer to the wrong
  // callback.
  call_backs_.push_back(call_back);
}

size_t PlatformMsgHandler::PendingGetCount() { return call_backs_.size(); }

void PlatformMsgHandler::HttpGetResponse(const std::string& response) {
  QLog::Log("HttpGetResponse callback response = {0}", LengthOnly(response));
  // Only the exact text "error" counts as failure; a longer answer that merely contains the word
  // is delivered as a success.
  const bool failed = response.empty() || response == "error";
  const std::string text = failed ? std::string() : response;
  if (call_backs_.empty()) {
    QLog::LogWarning("HttpGetResponse: no host request waits for this answer, dropped");
    return;
  }
  // Taken off the queue before the call, so a callback that raises or requests another GET finds
  // the queue already moved on.
  host::lua::FunctionRef fn = std::move(call_backs_.front());
  call_backs_.pop_front();
  if (fn) {
    // The length counts UTF-16 units, not bytes: an answer "é" is two bytes in UTF-8 but is passed
    // with length 1.
    fn.Call(failed ? -1 : 1, text, static_cast<int>(StringUtil::Utf16Length(text)), true);
  }
}

void PlatformMsgHandler::StepLog(const std::string& client_uid, const std::string& ac,
                                 const std::string* step) {
  HttpManager request;
  request.SetUrl(ClientInfo::StaticUrl);
  request.SetParams("ditch_name", ClientInfo::DitchName);
  request.SetParams("client_uid", client_uid);
  request.SetParams("client_type", XDevice::Instance().getDeviceModel());
  request.SetParams("ac", ac);
  // A null step leaves the parameter out altogether, which is how WebLog's requests differ from
  // those of TolvaneWebLog.
  if (step) request.SetParams("step", *step);
  request.SetConnectTimeOut(10);
  request.SetRetryCount(3);
  request.AsyncHttpGetRequest();
}

void PlatformMsgHandler::WebLog(const std::string& ac) {
  // This uses the single device id while TolvaneWebLog uses the plain one, so client_uid need not
  // agree between the two kinds of log.
  StepLog(XDevice::Instance().getSingleDeviceId(), ac, nullptr);
}

void PlatformMsgHandler::TolvaneWebLog(const std::string& step) {
  StepLog(XDevice::Instance().getDeviceId(), "open_step", &step);
}

void PlatformMsgHandler::FirstTimeGame() {
  WebLog("init_loading");
  XDevice::Instance().NeedTolvaneLog = true;
}

// ---- The previous run's log -------------------------------------------------------------------

void PlatformMsgHandler::StartPostUpload(const std::string& platUserName) {
  // The flag is set only at the end, so a call that returned early for lack of an address or
  // permission can be repeated later in the same run.
  if (is_upload_last_log) return;
  std::string url;
  // This channel takes its address from the Lua table and ignores upLoad_last_clientLog_flag; the
  // other channels need that flag set.
  if (ClientInfo::DitchName == "88") {
    url = dev_clientlog_url;
    if (url.empty()) {
      QLog::Log("upload log ===> no report endpoint set for the development channel");
      return;
    }
  } else if (!ClientInfo::upLoad_last_clientLog_flag) {
    QLog::Log("upload log ===> False Open");
    return;
  } else {
    url = ClientInfo::upLoad_clientLog_url;
  }
  const bool g2 = Plinth3DHelper::is2GConnected();
  const bool g3 = Plinth3DHelper::is3GConnected();
  const bool g4 = Plinth3DHelper::is4GConnected();
  const bool wifi = Plinth3DHelper::isWifiConnected();
  const std::string device_id = XDevice::Instance().getDeviceId();
  // The first true answer wins: with both 3G and Wi-Fi reported, the field says "3g". "default"
  // means none of the four was reported.
  const char* net = g2 ? "2g" : g3 ? "3g" : g4 ? "4g" : wifi ? "wifi" : "default";
  HttpNameValues fields = {
      {"appName", "Aldmoor"},
      {"appVersion", std::to_string(ResService::Instance().GetGlobalVersion())},
      {"client_uid", device_id},
      {"deviceInfo", XDevice::Instance().getDeviceModel()},
      {"ditch_name", ClientInfo::DitchName},
      {"fileType", "log"},
      {"game", "orvgame"},
      {"netType", net},
      {"problemMsg", "log upload"},
      {"platUserName", platUserName},
  };
  const std::string log_path = Util::GetWritablePath(kLastLog);
  // The error_code overloads do not throw on file system errors. A failed query here counts as "no
  // log" and leads to the plain form below.
  std::error_code ec;
  if (std::filesystem::is_regular_file(log_path, ec)) {
    // The file part is named after its field; the copy carries that name.
    const std::filesystem::path part =
        std::filesystem::path(Util::GetWritablePath("upload")) / "clientLog.dat";
    // An error here is not tested by itself, since copy_file overwrites ec; a directory that could
    // not be made shows up as the failed copy.
    std::filesystem::create_directories(part.parent_path(), ec);
    std::filesystem::copy_file(log_path, part, std::filesystem::copy_options::overwrite_existing,
                               ec);
    if (ec) {
      QLog::LogWarning("upload log ===> cannot stage {0}: {1}", log_path, ec.message());
    } else {
      HttpAccessor::Instance().HttpUploadFile(url, part.string(), "clientLog",
                                              "application/octet-stream", fields,
                                              [](const HttpRequestResult&) {});
      std::filesystem::remove(part, ec);
    }
  } else {
    // With no previous log the same fields still go out, as a form without a file part.
    HttpForm form;
    for (auto& [k, v] : fields) form.AddField(k, v);
    HttpAccessor::Instance().StartRequestGetEx(
        url, [](const HttpRequestResult&) {}, 0, 1, std::move(form));
  }
  // Reached with or without a log file and whatever the request's result, since both result
  // callbacks are empty.
  is_upload_last_log = true;
  QLog::Log("upload log ===> StartPostUpload");
}

// All of this state is static and would otherwise carry over from one test to the next.
void PlatformMsgHandler::ResetForTest() {
  call_backs_.clear();
  instance.reset();
  is_open_zrcrash = false;
  is_upload_last_log = false;
  isDestory = false;
  dev_clientlog_url.clear();
}

}  // namespace orv
