#pragma once
// The static client configuration: values read from the configuration scripts ("platform/
// platform.lua" into PlatformTable, "scriptspak/engineconfig.lua" or its debug variant into
// ConfigTable) and written by the configuration request (MobileTable), with readers of dotted
// configuration keys and loading texts. Main thread only (the readers use the Lua state).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct lua_State;

namespace orv {

enum class ForceUpdateOption : int { NO_UPDATE = 0, NEED_CONFIRM_UPDATE = 1, FORCE_UPDATE = 2 };

// The engine switches read by ReadDebugConfig, kept here for their owners (logger, error
// reporter, driver, performance statistics, HTTP workers), which take them after each read.
struct ClientEngineSwitches {
  bool error_printer = false;          // PrintModule.error_printer
  bool out_to_console = false;         // PrintModule.out_to_console
  bool upload_lua_error = false;       // upload_lua_error
  bool upload_engine_error = false;    // upload_engine_error
  bool out_log_to_server = false;      // out_log_to_server
  bool log_by_stream_write = false;    // log_by_stream_write
  bool log_by_agent_write = false;     // log_by_agent_write
  std::string log_server_host_name;    // log_server_host_name
  int log_server_port = 0;             // log_server_port
  double gc_time = 3000;               // EngineModule.gc_time, seconds
  bool print_performance_log = false;  // PerformancePrintModule.print_performance_log
  bool print_fps_static = false;       // PerformancePrintModule.print_fps_static
  bool print_mem_static = false;       // PerformancePrintModule.print_mem_static
  int time_interval_print = 25;        // PerformancePrintModule.time_interval_print (absent: 25)
  bool out_to_file = false;            // PrintModule.out_to_file
  int thread_stack_size = 8192000;     // thread_stack_size
};

class ClientInfo {
 public:
  // From PlatformTable.common.
  static inline int LoginMode = 0;
  static inline std::string ConfigUrl;
  static inline std::string ConfigUrl2;
  static inline bool bSkipUpdate = false;
  static inline bool bReadDebugConfig = false;
  static inline std::string StaticUrl;
  static inline bool bIsAppstore = false;
  static inline std::string AppVersion;
  static inline bool login_in_loading = false;
  static inline bool open_report_statics = false;
  static inline std::string DitchName;
  static inline std::string LocalSDKVersion;
  static inline std::string sdkVersion;  // nothing writes it
  static constexpr int CCH_ID = 1;
  static constexpr int APP_ID = 2;
  // A static SDK value the host activity keeps (CCH_ID the channel, APP_ID the application);
  // host::ActivityError reaches the caller when the host cannot answer.
  static std::string GetStaticMsg(int type);
  static inline bool open_debug_module = true;

  // Written by the configuration request from MobileTable.
  static inline std::string resRoot;
  static inline std::string resRootBak;
  static inline int remoteResVersion = 0;
  static inline ForceUpdateOption UpdateOption = ForceUpdateOption::NO_UPDATE;
  static inline std::string forceUpdateUrl;
  static void set_error_url(const std::string& url);  // also CommonProxy.error_url on change
  static const std::string& error_url() { return error_url_; }
  static inline std::string upLoad_clientLog_url;
  static inline bool upLoad_last_clientLog_flag = true;
  static inline bool bOpenUrlRewrite = false;
  static inline bool IsOpenDllUpdate = false;
  static inline bool IsUpdateAfterLogin = false;
  // The download URL of a resource; the version is always remoteResVersion. Path characters
  // outside the URL-safe set are percent-encoded ("/" kept).
  static std::string GetHTTPDownloadPath(std::string_view url, int version, bool useBakUrl);

  // On-demand download flags, mirrored into CommonProxy on change.
  static bool bSceneResDownload() { return scene_res_download_; }
  static void SetbSceneResDownload(bool value);
  static bool bPlayResDownload() { return play_res_download_; }
  static void SetbPlayResDownload(bool value);

  // The resource store's global version and local level (its info database): reading and writing
  // them here reads and writes the store. The level is mirrored into CommonProxy.ResLevel; 40
  // means a full package.
  static int localResVersion();
  static void set_localResVersion(int v);
  static int ResLevel();
  static void SetResLevel(int level);

  static bool SkipCheckInternetReachability() { return bIsAppstore; }

  // The Lua state the configuration scripts run in; none: every read fails softly (logged) and
  // the values keep their defaults.
  // Answers the Lua state manager's state unless replaced (tests give their own).
  static lua_State* ManagerLuaState();
  static inline std::function<lua_State*()> LuaStateProvider = &ClientInfo::ManagerLuaState;
  // Debug builds (and the editor) read "scriptspak/engineconfig_debug.lua"; the runner sets it.
  static inline bool IsDebugBuild = false;
  // The resource store's own override of the read-outside switch: when set, the configuration
  // does not touch CommonProxy.BResReadOutSide.
  static inline bool BPHPResReadOutSide = false;

  using EngineSwitches = ClientEngineSwitches;
  static inline EngineSwitches switches;
  // Called at the end of every ReadDebugConfig (owners copy their switches).
  static inline std::function<void(const EngineSwitches&)> OnSwitchesRead;
  // Shows the update prompt of the loading panel (true: forced); absent until the panel exists.
  static inline std::function<void(bool)> popUpdateAlertView;

  // Runs the three reads below, in order. Never throws; failures are logged and start-up goes on.
  static void ReadAllConfig();
  static void ReadPlatformConfig();
  static void ReadEngineConfig();
  static void ReadDebugConfig();

  // Dotted keys of ConfigTable ("EngineModule.gc_time"); see the reader table in the .cpp.
  static void ReadConfigBool(const std::string& key, bool& value);
  static bool ReadConfigBool(const std::string& key);
  static void ReadConfigString(const std::string& key, std::string& value);
  static void ReadConfigNumber(const std::string& key, int& value);
  static int ReadConfigNumber(const std::string& key);
  static void ReadConfigDouble(const std::string& key, double& value);
  // "ConfigTable" and the key unchanged without "."; else "ConfigTable." + the part before the
  // last "." and the key replaced by the part after it.
  static std::string GetTableName(std::string& key);
  static void ReadModuleStringByKey(const std::string& moduleName, const std::string& key,
                                    std::string& value);
  static void ReadLoadingModuleString(const std::string& key, std::string& value);
  static bool CheckClientNeedUpdate();

  // The optional "screen.txt" ({"Width": w, "Height": h}); nothing when absent or malformed
  // (logged), so the default resolution stays.
  static std::optional<std::pair<int, int>> ReadScreenSetting();

 private:
  static inline std::string error_url_;
  static inline bool scene_res_download_ = false;
  static inline bool play_res_download_ = false;
};

}  // namespace orv
