/*
 * Client settings are loaded by running Lua configuration scripts and then copying values out of
 * the global tables into ClientInfo's fields and switches. ReadAllConfig sets the order: the
 * platform script, the engine script it helps to choose, then the switches read from ConfigTable.
 * The small readers share one path: a dotted key is split into table and field, the value is
 * pushed on the Lua stack, and a failure travels as an exception to the public method, which logs
 * it and applies its own fallback. Several setters also keep CommonProxy and ResService in step
 * with the values held here.
 */
#include "engine/core/client_info.h"

#include <cfenv>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include <lua.hpp>

#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/json_helper.h"
#include "engine/foundation/ui_helper.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/log/remote_log.h"
#include "engine/resources/file_helper_ex.h"
#include "engine/resources/res_service.h"
#include "host/activity/host_activity.h"
#include "host/lua/chunk.h"

// Readers, by what they do with a missing key and with a failure (a missing table, a value of
// another type), and the line a failure logs:
//   reader                     missing key         failure             line
//   ReadConfigBool(key, ref)   false               unchanged           Log "Read Config Error {0},
//                                                                        table = {1}"
//   ReadConfigBool(key)        false               false               LogWarning "Read Config
//                                                                        Error, error = {0},
//                                                                        table = {1}"
//   ReadConfigString(key, ref) a failure           unchanged           Log "Read Config Error {0}"
//   ReadConfigNumber(key, ref) unchanged (also 0)  unchanged           LogWarning "Read Config
//                                                                        Error {0}"
//   ReadConfigNumber(key)      0                   0                   as above
//   ReadConfigDouble(key, ref) 0                   unchanged           Log "Read Config Error {0}"
// A boolean is a number equal to 1. Numbers become ints by rounding half to even.

namespace orv {
namespace {

// A failed read: the message the readers log.
struct ReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace

lua_State* ClientInfo::ManagerLuaState() { return LuaScriptMgr::Instance().L(); }

namespace {

lua_State* State() {
  // The provider is asked on each call and nothing is cached, so a replaced Lua state is picked up
  // by the next read. An unset provider and a null state end in the same ReadError.
  lua_State* L = ClientInfo::LuaStateProvider ? ClientInfo::LuaStateProvider() : nullptr;
  if (!L) throw ReadError("no Lua state");
  return L;
}

// Pops everything pushed above the recorded top when it goes out of scope.
class StackKeeper {
 public:
  explicit StackKeeper(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
  // Being a destructor, this also runs when a reader throws, so the helpers below may leave values
  // on the stack as long as their caller holds a keeper.
  ~StackKeeper() { lua_settop(L_, top_); }

 private:
  lua_State* L_;
  int top_;
};

// Pushes the table at a dotted global name; throws when a step is not a table.
void PushTable(lua_State* L, std::string_view dotted) {
  // The walk starts from the globals table, and each step replaces the parent by its child, so
  // exactly one value is left on success. For "ConfigTable.PrintModule" the stack top goes from
  // globals to ConfigTable to PrintModule.
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  size_t start = 0;
  while (start <= dotted.size()) {
    size_t end = dotted.find('.', start);
    if (end == std::string_view::npos) end = dotted.size();
    std::string part(dotted.substr(start, end - start));
    lua_getfield(L, -1, part.c_str());
    lua_remove(L, -2);
    // The test comes before the next lua_getfield, because indexing nil or a number there would
    // raise a Lua error instead of a ReadError. The rejected value stays on the stack for the
    // caller's StackKeeper.
    if (!lua_istable(L, -1)) throw ReadError("table " + std::string(dotted) + " not found");
    // After the last part, end equals the size, so start becomes size + 1 and the loop stops. For
    // "a.b" start runs 0, 2, 4.
    start = end + 1;
  }
}

enum class Value { kMissing, kPushed };

// Pushes table[key] of the table named by the dotted key; kMissing (nothing pushed) for nil.
Value PushValue(lua_State* L, const std::string& dotted_key) {
  // GetTableName cuts its argument down to the last part, so it works on a copy and the caller's
  // full key remains available for messages.
  std::string key = dotted_key;
  std::string table = ClientInfo::GetTableName(key);
  PushTable(L, table);
  lua_getfield(L, -1, key.c_str());
  // The table is removed from beneath the value, so a caller finds only the value on top.
  lua_remove(L, -2);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return Value::kMissing;
  }
  return Value::kPushed;
}

double NumberOnTop(lua_State* L, const std::string& key) {
  // The type is compared exactly, since lua_isnumber would also accept a numeric string such as
  // "1". A Lua boolean is refused too, so a switch written as true is a failure for the bool
  // readers, not a yes.
  if (lua_type(L, -1) != LUA_TNUMBER) {
    throw ReadError(key + " is a " + lua_typename(L, lua_type(L, -1)) + ", not a number");
  }
  return lua_tonumber(L, -1);
}

// The number and bool readers all come through here. An empty result means the key is absent, and
// a missing table or wrong type throws, which lets each caller treat the two differently. The
// double is copied out before the keeper restores the stack.
std::optional<double> ReadNumber(const std::string& key) {
  lua_State* L = State();
  StackKeeper keep(L);
  if (PushValue(L, key) == Value::kMissing) return std::nullopt;
  return NumberOnTop(L, key);
}

int RoundToInt(double d) {
  // The range is tested before the cast because converting an unrepresentable double to int is
  // undefined. NaN and the infinities are caught by isfinite. As examples of the rounding, 2.5
  // gives 2 and 3.5 gives 4.
  if (!std::isfinite(d) || d > 2147483647.0 || d < -2147483648.0) {
    throw ReadError("number " + std::to_string(d) + " does not fit an int");
  }
  // The default rounding mode rounds half to even, like the platform's conversion.
  return static_cast<int>(std::nearbyint(d));
}

// Runs a configuration chunk; false with the error message and the traceback apart.
bool DoFile(const std::string& bytes, const std::string& name, std::string* error,
            std::string* stack) {
  std::string text;
  if (host::lua::RunChunk(State(), bytes, name, {}, &text)) return true;
  // The message ends where Lua's traceback heading begins. Without that heading substr(0, npos)
  // keeps the whole text as the error and the stack part is empty.
  const size_t cut = text.find("\nstack traceback:");
  *error = text.substr(0, cut);
  *stack = cut == std::string::npos ? std::string() : text.substr(cut + 1);
  return false;
}

// The scripts' own "DeleteTabel" when they define it; before that the global is set to nil.
void ClearTable(const char* name) {
  lua_State* L = State();
  lua_getglobal(L, "DeleteTabel");
  if (lua_isfunction(L, -1)) {
    lua_pushstring(L, name);
    // The function receives the table's name, not the table. On success lua_pcall has consumed
    // both function and argument and leaves no results, so the stack is level at the return; on
    // failure a single error value is left, which is copied and popped before throwing.
    if (lua_pcall(L, 1, 0, 0) != 0) {
      std::string error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "DeleteTabel failed";
      lua_pop(L, 1);
      throw ReadError(error);
    }
    return;
  }
  lua_pop(L, 1);
  lua_pushnil(L);
  lua_setglobal(L, name);
}

// The table must be on top of the stack, and it is on top again afterwards, also when this throws.
// An absent field gives an empty string unless required is set; a number is refused instead of
// being converted.
std::string StringField(lua_State* L, const char* field, bool required) {
  lua_getfield(L, -1, field);
  std::string out;
  if (lua_type(L, -1) == LUA_TSTRING) {
    // The text is copied before the pop, since Lua may collect the string once nothing refers to
    // it.
    out = lua_tostring(L, -1);
  } else if (required || !lua_isnil(L, -1)) {
    std::string what = lua_typename(L, lua_type(L, -1));
    lua_pop(L, 1);
    throw ReadError(std::string(field) + " is a " + what + ", not a string");
  }
  lua_pop(L, 1);
  return out;
}

// Reads PlatformTable.common: `only_if_present` leaves the target alone when the key is absent;
// otherwise an absent key gives 0, false or the empty string.
struct CommonReader {
  // The table being read must stay on top of this state's stack; each method pops what it pushes,
  // so calls can follow one another in any order.
  lua_State* L;
  bool Present(const char* key) {
    lua_getfield(L, -1, key);
    bool present = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return present;
  }
  double Number(const char* key) {
    lua_getfield(L, -1, key);
    double d = 0;
    if (lua_type(L, -1) == LUA_TNUMBER) {
      d = lua_tonumber(L, -1);
    } else if (!lua_isnil(L, -1)) {
      std::string what = lua_typename(L, lua_type(L, -1));
      lua_pop(L, 1);
      throw ReadError(std::string("common.") + key + " is a " + what + ", not a number");
    }
    lua_pop(L, 1);
    return d;
  }
  // Only 1 counts as true: 0, 2 and an absent key all give false, while a Lua boolean makes Number
  // throw.
  bool Bool(const char* key) { return Number(key) == 1; }
  int Int(const char* key) { return RoundToInt(Number(key)); }
  std::string String(const char* key) { return StringField(L, key, false); }
};

}  // namespace

void ClientInfo::set_error_url(const std::string& url) {
  if (url == error_url_) return;
  error_url_ = url;
  // CommonProxy holds its own copy of the address, so a change made here has to be passed on.
  CommonProxy::error_url = url;
}

std::string ClientInfo::GetHTTPDownloadPath(std::string_view url, int version, bool useBakUrl) {
  // The announced remote version wins over the caller's: every file of one update comes from
  // the same server folder.
  const std::string& root = useBakUrl ? resRootBak : resRoot;
  std::string remote = std::to_string(remoteResVersion);
  // Escaping is applied to the path alone, before the query is added, so the "?v=" separator stays
  // intact. With remote version 7 and a resulting path a/b, the address ends in /a/b?v=7, or in
  // /mobileclient_version_7/a/b?v=7 with rewriting on.
  std::string path = Util::PercentEncodePath(Util::NormalizePath(url));
  if (bOpenUrlRewrite) {
    return root + "/mobileclient_version_" + remote + "/" + path + "?v=" + remote;
  }
  return root + "/" + path + "?v=" + remote;
}

std::string ClientInfo::GetStaticMsg(int type) {
  return host::Activity::CallString("getStaticMsg", {int32_t{type}});
}

void ClientInfo::SetbSceneResDownload(bool value) {
  if (value == scene_res_download_) return;
  // The field is stored before CommonProxy is told, so a call that comes back here with the same
  // value stops at the test above instead of looping.
  scene_res_download_ = value;
  CommonProxy::set_bSceneResDownload(value);
}

void ClientInfo::SetbPlayResDownload(bool value) {
  if (value == play_res_download_) return;
  play_res_download_ = value;
  CommonProxy::set_bPlayResDownload(value);
}

int ClientInfo::ResLevel() {
  const int level = ResService::Instance().GetLocalLevel();
  // ResService's level is the one that counts; reading it here also brings CommonProxy's copy into
  // line, and writes only when the two differ.
  if (CommonProxy::ResLevel() != level) CommonProxy::SetResLevelValue(level);
  return level;
}

// CommonProxy's write calls back here through its slot and then finds the value equal.
void ClientInfo::SetResLevel(int level) {
  CommonProxy::SetResLevelValue(level);
  ResService::Instance().SetLocalLevel(level);
}

// The key is both input and output: "PrintModule.error_printer" returns "ConfigTable.PrintModule"
// and leaves "error_printer" in key. The split is at the last dot, so "a.b.c" gives
// "ConfigTable.a.b" and "c". A key without a dot is left whole and belongs to ConfigTable itself.
std::string ClientInfo::GetTableName(std::string& key) {
  size_t dot = key.rfind('.');
  if (dot == std::string::npos) return "ConfigTable";
  std::string table = "ConfigTable." + key.substr(0, dot);
  key = key.substr(dot + 1);
  return table;
}

void ClientInfo::ReadConfigBool(const std::string& key, bool& value) {
  try {
    auto n = ReadNumber(key);
    value = n && *n == 1;
  } catch (const std::exception& e) {
    QLog::Log("Read Config Error {0}, table = {1}", e.what(), key);
  }
}

bool ClientInfo::ReadConfigBool(const std::string& key) {
  try {
    auto n = ReadNumber(key);
    return n && *n == 1;
  } catch (const std::exception& e) {
    QLog::LogWarning("Read Config Error, error = {0}, table = {1}", e.what(), key);
    return false;
  }
}

void ClientInfo::ReadConfigString(const std::string& key, std::string& value) {
  try {
    lua_State* L = State();
    StackKeeper keep(L);
    // Absence is thrown into this method's own catch, so unlike the number readers it is logged
    // and the caller's value survives.
    if (PushValue(L, key) == Value::kMissing) throw ReadError(key + " is missing");
    if (lua_type(L, -1) != LUA_TSTRING) {
      throw ReadError(key + " is a " + lua_typename(L, lua_type(L, -1)) + ", not a string");
    }
    value = lua_tostring(L, -1);
  } catch (const std::exception& e) {
    QLog::Log("Read Config Error {0}", e.what());
  }
}

void ClientInfo::ReadConfigNumber(const std::string& key, int& value) {
  try {
    auto n = ReadNumber(key);
    if (!n) return;
    int i = RoundToInt(*n);
    // The zero test follows the rounding, so 0.4 and 0.5 also leave the value alone while 0.6 sets
    // it to 1.
    if (i != 0) value = i;
  } catch (const std::exception& e) {
    QLog::LogWarning("Read Config Error {0}", e.what());
  }
}

int ClientInfo::ReadConfigNumber(const std::string& key) {
  try {
    auto n = ReadNumber(key);
    return n ? RoundToInt(*n) : 0;
  } catch (const std::exception& e) {
    QLog::LogWarning("Read Config Error {0}", e.what());
    return 0;
  }
}

void ClientInfo::ReadConfigDouble(const std::string& key, double& value) {
  try {
    auto n = ReadNumber(key);
    value = n ? *n : 0.0;
  } catch (const std::exception& e) {
    QLog::Log("Read Config Error {0}", e.what());
  }
}

void ClientInfo::ReadModuleStringByKey(const std::string& moduleName, const std::string& key,
                                       std::string& value) {
  // Empty names clear the target, whereas a failed lookup further down keeps its old content.
  if (moduleName.empty() || key.empty()) {
    value.clear();
    return;
  }
  try {
    lua_State* L = State();
    StackKeeper keep(L);
    // The module is looked up from the globals, not under ConfigTable, and the key is used as one
    // field name without splitting at dots.
    PushTable(L, moduleName);
    value = StringField(L, key.c_str(), true);
  } catch (const std::exception& e) {
    QLog::Log("Read Config Error {0} moudle:{1} key:{2}", e.what(), moduleName, key);
  }
}

void ClientInfo::ReadLoadingModuleString(const std::string& key, std::string& value) {
  ReadModuleStringByKey("LoadingModule", key, value);
}

// Only FORCE_UPDATE returns true. The optional update shows the same dialog through the slot, with
// false as its argument, but still returns false; an unset slot is skipped without changing the
// result.
bool ClientInfo::CheckClientNeedUpdate() {
  switch (UpdateOption) {
    case ForceUpdateOption::NO_UPDATE:
      QLog::Log("key-path>>>>>>>> app no need to force update");
      return false;
    case ForceUpdateOption::NEED_CONFIRM_UPDATE:
      if (popUpdateAlertView) popUpdateAlertView(false);
      return false;
    case ForceUpdateOption::FORCE_UPDATE:
      QLog::Log("key-path>>>>>>>> app need force update");
      if (popUpdateAlertView) popUpdateAlertView(true);
      return true;
  }
  return false;
}

// The order matters: the platform script supplies bReadDebugConfig, which selects the engine
// script, and the switches are read from the Lua state after both scripts have had their turn.
void ClientInfo::ReadAllConfig() {
  ReadPlatformConfig();
  ReadEngineConfig();
  ReadDebugConfig();
}

void ClientInfo::ReadPlatformConfig() {
  const std::string name = "platform/platform.lua";
  try {
    // The flag decides between the general file lookup and the packaged asset. ReadDebugConfig may
    // switch it on and call this method a second time, so the same name can then be read from
    // another place.
    auto bytes = CommonProxy::BResReadOutSide ? FileHelperEx::ReadAllBytes(name)
                                              : FileHelperEx::ReadAllBytesInStreamingAsset(name);
    if (!bytes) throw ReadError(name + " not found");
    std::string error, stack;
    if (!DoFile(std::string(bytes->begin(), bytes->end()), name, &error, &stack)) {
      QLog::Log("Load platform error, stop the game : {0}, sta {1}", error, stack);
      return;
    }
    lua_State* L = State();
    StackKeeper keep(L);
    PushTable(L, "PlatformTable.common");
    CommonReader c{L};
    // Fields are assigned one by one as they are read, so a value of the wrong type ends the
    // method with the earlier fields already updated and the later ones unchanged.
    LoginMode = c.Int("login_mode");
    ConfigUrl = c.String("config_url");
    ConfigUrl2 = c.String("config_url2");
    bSkipUpdate = c.Bool("skip_update");
    bReadDebugConfig = c.Bool("read_debug_config");
    SetbSceneResDownload(c.Bool("scene_res_download"));
    SetbPlayResDownload(c.Bool("play_res_download"));
    StaticUrl = c.String("plat_url_device_static");
    bIsAppstore = c.Bool("appstore");
    // This has to follow the two download settings above, because level 40 overrides whatever the
    // script asked for.
    if (ResLevel() == 40) {
      SetbSceneResDownload(false);
      SetbPlayResDownload(false);
    }
    // The Present tests keep the current value when the script omits the key; a plain read would
    // replace it with an empty string or false.
    if (c.Present("app_version")) AppVersion = c.String("app_version");
    if (c.Present("opensdk_in_loading")) login_in_loading = c.Bool("opensdk_in_loading");
    if (c.Present("open_report_statics")) {
      open_report_statics = c.Bool("open_report_statics");
      UIHelper::openReportStatics = open_report_statics;
    }
    std::string common_ditch = c.String("ditch_name");
    std::string common_sdk = c.String("sdk_version");
    lua_pop(L, 1);

    std::string channel = GetStaticMsg(CCH_ID);
    std::string app_id = GetStaticMsg(APP_ID);

    PushTable(L, "PlatformTable");
    lua_getfield(L, -1, "ditch_tb_p");
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, channel.c_str());
      if (lua_istable(L, -1)) {
        // The first choice is ditch_tb_p[channel][app_id]. Once the channel has a table there, the
        // entry for the application is required and its absence throws. A name "x" gives the SDK
        // version "x_v22".
        DitchName = StringField(L, app_id.c_str(), true);
        LocalSDKVersion = DitchName + "_v22";
      }
      lua_pop(L, 1);
    }
    // The two pops bring PlatformTable back to the top, where the next lookup expects it.
    lua_pop(L, 1);
    lua_getfield(L, -1, "ditch_tb");
    // Without a ditch_tb table the common values win, even over a name just found in ditch_tb_p.
    // With one, the channel's entry is required but is consulted only while DitchName is empty, so
    // a name set above or by an earlier run of this method is kept.
    if (!lua_istable(L, -1)) {
      DitchName = common_ditch;
      LocalSDKVersion = common_sdk;
    } else if (DitchName.empty()) {
      DitchName = StringField(L, channel.c_str(), true);
      LocalSDKVersion = DitchName + "_v22";
    }
  } catch (const std::exception& e) {
    QLog::Log("Load platform error, stop the game : {0}, sta {1}", e.what(), "");
  }
}

void ClientInfo::ReadEngineConfig() {
  const std::string name = (IsDebugBuild || bReadDebugConfig) ? "scriptspak/engineconfig_debug.lua"
                                                              : "scriptspak/engineconfig.lua";
  QLog::Log("Load Engine Config {0}", name);
  std::string error, stack;
  try {
    std::string text = FileHelperEx::ReadAllText(name);
    // A missing file is a failure too: it falls back to the package like a broken one.
    if (text.empty()) {
      error = name + " not found";
    } else if (DoFile(text, name, &error, &stack)) {
      return;
    }
    QLog::Log("Load engineconfig error, try to reload engineconfig from asset : {0}", error);
    // The same name is used for the packaged copy, so the debug or release choice made above also
    // holds for the fallback.
    auto bytes = FileHelperEx::ReadAllBytesInStreamingAsset(name);
    if (!bytes || bytes->empty()) {
      error = name + " not found in the package";
    } else if (DoFile(std::string(bytes->begin(), bytes->end()), name, &error, &stack)) {
      return;
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  QLog::Log("Load engineconfig error, stop the game : {0}", error);
}

void ClientInfo::ReadDebugConfig() {
  QLog::Log("ClientInfo Reload Debug Config");
  EngineSwitches& s = switches;
  ReadConfigBool("PrintModule.error_printer", s.error_printer);
  // Clearing a switch before reading it matters for failures only: a missing key already gives
  // false, but a wrong type or missing table leaves the target as it was. error_printer above is
  // not cleared and so keeps its former value in that case.
  s.out_to_console = false;
  ReadConfigBool("PrintModule.out_to_console", s.out_to_console);
  s.upload_lua_error = false;
  ReadConfigBool("upload_lua_error", s.upload_lua_error);
  s.upload_engine_error = false;
  ReadConfigBool("upload_engine_error", s.upload_engine_error);
  s.out_log_to_server = false;
  ReadConfigBool("out_log_to_server", s.out_log_to_server);
  s.log_by_stream_write = false;
  ReadConfigBool("log_by_stream_write", s.log_by_stream_write);
  s.log_by_agent_write = false;
  ReadConfigBool("log_by_agent_write", s.log_by_agent_write);

  if (!BPHPResReadOutSide) {
    CommonProxy::BResReadOutSide = false;
    CommonProxy::BResReadOutSide = ReadConfigBool("read_out_res_first");
    QLog::Log("ResService BResReadOutSide: {0}", CommonProxy::BResReadOutSide);
    if (CommonProxy::BResReadOutSide) {
      try {
        // The old table is dropped before the platform script runs again, so its entries cannot be
        // mistaken for results of the new run. A failure to clear is logged and the second read
        // still goes ahead.
        ClearTable("PlatformTable");
      } catch (const std::exception& e) {
        QLog::Log("Read Config Error {0}", e.what());
      }
      // BResReadOutSide is true by now, so this run takes the general file lookup. The engine
      // script was chosen before this method, so a changed bReadDebugConfig does not affect the
      // current pass.
      ReadPlatformConfig();
    }
  }
  QLog::Log("upload_engine_error: {0}, upload_lua_error: {1}", s.upload_engine_error,
            s.upload_lua_error);

  if (s.out_log_to_server) {
    // Host and port are emptied first because both readers keep the old value on a missing key;
    // otherwise the remote log could start with the previous address.
    s.log_server_host_name.clear();
    ReadConfigString("log_server_host_name", s.log_server_host_name);
    s.log_server_port = 0;
    ReadConfigNumber("log_server_port", s.log_server_port);
    RemoteLog::Instance().Start(s.log_server_host_name, s.log_server_port);
  }

  // A missing key sets gc_time to 0, while a failed read keeps the current number.
  ReadConfigDouble("EngineModule.gc_time", s.gc_time);
  ReadConfigBool("PerformancePrintModule.print_performance_log", s.print_performance_log);
  ReadConfigBool("PerformancePrintModule.print_fps_static", s.print_fps_static);
  ReadConfigBool("PerformancePrintModule.print_mem_static", s.print_mem_static);
  ReadConfigNumber("PerformancePrintModule.time_interval_print", s.time_interval_print);
  s.out_to_file = false;
  ReadConfigBool("PrintModule.out_to_file", s.out_to_file);
  ReadConfigNumber("thread_stack_size", s.thread_stack_size);
  ReadConfigBool("EngineModule.open_debug_module", open_debug_module);
  // The callback comes last so that it sees the complete set of switches.
  if (OnSwitchesRead) OnSwitchesRead(s);
}

// An empty text gives no setting and logs nothing, whereas content that cannot be used is logged.
// Both sides must be JSON integers from 1 to 16384, so 1080.0 or a single Width is refused, and
// the range test precedes the conversion to int.
std::optional<std::pair<int, int>> ClientInfo::ReadScreenSetting() {
  std::string text = FileHelperEx::ReadAllText("screen.txt");
  if (text.empty()) return std::nullopt;
  auto data = JsonHelper::ToObject(text);
  if (data && data->is_object()) {
    auto w = data->find("Width");
    auto h = data->find("Height");
    if (w != data->end() && h != data->end() && w->is_number_integer() && h->is_number_integer() &&
        *w > 0 && *h > 0 && *w <= 16384 && *h <= 16384) {
      return std::make_pair(w->get<int>(), h->get<int>());
    }
  }
  QLog::LogError("screen.txt is malformed, the default resolution stays: {0}", text.substr(0, 200));
  return std::nullopt;
}

// No copy is kept in ClientInfo: this getter and the setter below go straight to ResService's
// global version.
int ClientInfo::localResVersion() { return ResService::Instance().GetGlobalVersion(); }

void ClientInfo::set_localResVersion(int v) { ResService::Instance().SetGlobalVersion(v); }

}  // namespace orv
