#pragma once
// The static client configuration: values read from the configuration scripts ("platform/
// platform.lua" into PlatformTable, "scriptspak/engineconfig.lua" or its debug variant into
// ConfigTable) and written by the configuration request (MobileTable), with readers of dotted
// configuration keys and loading texts. Main thread only (the readers use the Lua state).

#include <string>

namespace orv {

enum class ForceUpdateOption : int { NO_UPDATE = 0, NEED_CONFIRM_UPDATE = 1, FORCE_UPDATE = 2 };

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

  // On-demand download flags, mirrored into CommonProxy on change.
  static bool bSceneResDownload() { return scene_res_download_; }
  static void SetbSceneResDownload(bool value);
  static bool bPlayResDownload() { return play_res_download_; }
  static void SetbPlayResDownload(bool value);

  // The resource store's global version and local level. Until the resource store exists they
  // are kept here; the level is mirrored into CommonProxy.ResLevel. 40 means a full package.
  static int localResVersion() { return local_res_version_; }
  static void set_localResVersion(int v) { local_res_version_ = v; }
  static int ResLevel();
  static void SetResLevel(int level);

  static bool SkipCheckInternetReachability() { return bIsAppstore; }

 private:
  static inline std::string error_url_;
  static inline bool scene_res_download_ = false;
  static inline bool play_res_download_ = false;
  static inline int local_res_version_ = 0;
  static inline int res_level_ = 0;
};

}  // namespace orv
