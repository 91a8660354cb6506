// The host message receiver. The first byte picks the message (by its value modulo the number of
// messages the receiver knows, plus the application's pause and focus notifications); the rest
// is the message's argument. Every Lua handler the messages reach is registered, and each host
// GET answer has a request waiting. Traps when a message leaves the Lua stack changed, when a GET
// answer does not take exactly one waiting request, or when a callback sees a length other than
// the text's UTF-16 length or a text on a failure code.

#include <cstddef>
#include <cstdint>
#include <string>

#include <lua.hpp>

#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/string_util.h"
#include "engine/platform/phone_services.h"
#include "engine/platform/platform_msg_handler.h"
#include "engine/platform/platform_sdk.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"

namespace {

const char* const kMessages[] = {"LoginResult",
                                 "ImagePicker_OnPickFinish",
                                 "IflytekVoiceHelper_OnVoiceFinish",
                                 "IflytekVoiceHelper_OnVolumeChange",
                                 "SoundRecorderHelper_OnRecordFinish",
                                 "SoundRecorderHelper_VolumeChanged",
                                 "QuitGame",
                                 "OnStart",
                                 "OnPause",
                                 "OnStop",
                                 "OnRestart",
                                 "OnResume",
                                 "CallScriptFunc",
                                 "HttpGetResponse",
                                 "NoSuchMessage"};
constexpr size_t kCount = sizeof kMessages / sizeof kMessages[0];

struct World {
  std::shared_ptr<orv::PlatformMsgHandler> receiver;
  World() {
    orv::host::HostLog::SetConsoleEnabled(false);
    orv::LuaScriptMgr::Instance().DoString(
        "function sink(...) end "
        "function get(code, text, len, flag) "
        "  fuzz_bad = code == -1 and text ~= '' "
        "  fuzz_len = len end "
        "PlatformInterface = { CallScriptFunc = function(s) end } "
        "function OnBackstageFlag(b) end");
    auto& mgr = orv::LuaScriptMgr::Instance();
    orv::PlatformSDK::Instance().mCallback = mgr.GetLuaFunction("sink");
    orv::PlatformSDK::Instance().SetPauseCallback(mgr.GetLuaFunction("sink"));
    orv::PlatformSDK::Instance().SetRebackCallback(mgr.GetLuaFunction("sink"));
    orv::ImagePicker::Instance().mCallback = mgr.GetLuaFunction("sink");
    orv::IflytekVoiceHelper::m_voice_finish_handler = mgr.GetLuaFunction("sink");
    orv::IflytekVoiceHelper::m_volume_change_handler = mgr.GetLuaFunction("sink");
    orv::SoundRecorder::m_record_finish_handler = mgr.GetLuaFunction("sink");
    orv::SoundRecorder::m_volume_change_handler = mgr.GetLuaFunction("sink");
    receiver = orv::host::SceneObject::Create("GameMain")->AddComponent<orv::PlatformMsgHandler>();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = new World();
  if (size == 0) return 0;
  const std::string arg(reinterpret_cast<const char*>(data) + 1, size - 1);
  lua_State* L = orv::LuaScriptMgr::Instance().L();
  const int top = lua_gettop(L);
  const size_t pick = data[0] % (kCount + 2);
  if (pick == kCount) {
    world->receiver->OnApplicationPause(arg.size() % 2 == 0);
  } else if (pick == kCount + 1) {
    world->receiver->OnApplicationFocus(arg.size() % 2 == 0);
  } else if (std::string(kMessages[pick]) == "HttpGetResponse") {
    orv::PlatformMsgHandler::SetHttpCallBack(orv::LuaScriptMgr::Instance().GetLuaFunction("get"));
    const size_t waiting = orv::PlatformMsgHandler::PendingGetCount();
    lua_pushnil(L);
    lua_setglobal(L, "fuzz_len");
    world->receiver->OnMessage("HttpGetResponse", arg);
    if (orv::PlatformMsgHandler::PendingGetCount() != waiting - 1) __builtin_trap();
    lua_getglobal(L, "fuzz_len");
    const bool failed = arg.empty() || arg == "error";
    const lua_Integer expected =
        failed ? 0 : static_cast<lua_Integer>(orv::StringUtil::Utf16Length(arg));
    if (!lua_isnumber(L, -1) || lua_tointeger(L, -1) != expected) __builtin_trap();
    lua_getglobal(L, "fuzz_bad");
    if (lua_toboolean(L, -1)) __builtin_trap();
    lua_pop(L, 2);
  } else {
    world->receiver->OnMessage(kMessages[pick], arg);
  }
  if (lua_gettop(L) != top) __builtin_trap();
  return 0;
}
