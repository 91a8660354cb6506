#pragma once
// The engine layer's debug and statistics helper (the parts the logger and the script loader
// use): the error alert queue and the once-per-text error upload, named timers and the debug
// logging switches. AlertWindow is reached from worker threads through the logger, so the queue,
// the upload record and the switches are guarded by one lock of their own; the helper never calls
// the logger while holding it (the logger's lock is always taken first).

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orv {

class StatHelper {
 public:
  // The alert type of engine-layer errors (script errors use "lua").
  static constexpr const char* kEngineAlertType = "engine";
  static constexpr int kMaxQueuedErrors = 6;

  static StatHelper& Instance();
  static StatHelper& CreateInstance() { return Instance(); }

  static void AlertWindow(const std::string& type, const std::string& content, bool isUpload);
  static void upLoadError(const std::string& type, const std::string& content);
  static std::string StrToMD5(const std::string& text);

  static bool NeedShowErrorWindow();
  static std::string GetFirstErrorInfo();
  static void RemoveFirstErrorInfo();
  static void SetNeedShowErrorWindow(bool show);
  static bool GetErrorPrint() { return mErrorPrint; }
  static std::vector<std::string> ErrorList();

  static void SetUploadLuaError(bool on) { m_upload_lua_error = on; }
  static bool GetUploadLuaError() { return m_upload_lua_error; }
  // The error endpoint (copied from the configuration reply when the configuration lands).
  static void SetErrorUrl(const std::string& url);
  // Sends one error form (the HTTP accessor installs it); absent: nothing is sent.
  using ErrorSender = std::function<void(const std::string& url,
                                         const std::vector<std::pair<std::string, std::string>>&)>;
  static void SetErrorSender(ErrorSender sender);

  // Named timers over real time since start-up (seconds).
  void BeginTimer(const std::string& name);
  float EndTimer(const std::string& name);
  void BeginSample(const std::string&) {}
  void EndSample() {}

  void SetOpenLogDebug(bool on);
  bool GetOpenLogDebug() const { return mOpenLogDebug; }
  void SetOpenLogModelDebug(bool on);
  bool GetOpenLogModelDebug() const { return mOpenLogModelDebug; }
  void SetOpenLogEffectDebug(bool on);
  bool GetOpenLogEffectDebug() const { return mOpenLogEffectEebug; }
  void SetHideAllEffect(bool on) { mHideAllEffect = on; }
  bool GetHideAllEffect() const { return mHideAllEffect; }

  // The performance module's memory statistics switch, which decides whether the performance log
  // gets an agent (kept here until the performance module lands).
  static void SetMemStaticFlag(bool on) { mem_static_flag = on; }
  static bool GetMemStaticFlag() { return mem_static_flag; }

  // Real time since start-up; tests install a stepped clock.
  static void SetClock(std::function<double()> clock);
  // Drops every queued text, upload record and switch (tests).
  static void ResetForTest();

  static inline std::atomic<bool> m_force_destroy{false};

 private:
  static double Now();

  static inline std::atomic<bool> mErrorPrint{false};
  static inline std::atomic<bool> m_upload_lua_error{false};
  static inline std::atomic<bool> mem_static_flag{false};

  std::atomic<bool> mOpenLogDebug{false};
  std::atomic<bool> mOpenLogEffectEebug{false};
  std::atomic<bool> mOpenLogModelDebug{false};
  std::atomic<bool> mHideAllEffect{false};
  std::map<std::string, float> m_item_list;
  std::map<std::string, float> m_show_item_list;
};

}  // namespace orv
