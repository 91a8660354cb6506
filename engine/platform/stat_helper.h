#pragma once
// The engine layer's debug and statistics helper: the error alert queue and the once-per-text
// error upload, named timers, the debug logging and effect hiding switches, the memory line and
// the switch of the frame-rate graph. AlertWindow is reached from worker threads through the
// logger, so the queue, the upload record and the switches are guarded by one lock of their own;
// the helper never calls the logger while holding it (the logger's lock is always taken first).
// An upload is started on the main thread only: an alert raised on another thread waits for the
// frame step (OnUpdate).
//
// The logger hands its error lines and the alerts raised through it (QLog::Alert) to AlertWindow
// from the first setting of an alert switch (the error window, the error print, the upload) on:
// until one of them is on, an alert does nothing. The debug log switch is the logger's own
// (QLog::SetDebugLinesOn).

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/log/q_log.h"

namespace orv {

class StatHelper {
 public:
  // The alert type of engine-layer errors (script errors use "lua").
  static constexpr const char* kEngineAlertType = QLog::kEngineAlertType;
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
  // Replaces the queue (the Lua field); at most the first six texts are kept.
  static void SetErrorList(const std::vector<std::string>& list);

  static void SetUploadLuaError(bool on);
  static bool GetUploadLuaError() { return m_upload_lua_error; }
  static void SetErrorPrint(bool on);
  static bool GetForceDestroy() { return m_force_destroy; }
  static void SetForceDestroy(bool on) { m_force_destroy = on; }
  // Main thread, each frame: starts the uploads of alerts raised on other threads.
  static void OnUpdate();
  static bool IsMainThread();

  // Named timers over real time since start-up (seconds).
  void BeginTimer(const std::string& name);
  float EndTimer(const std::string& name);
  void BeginSample(const std::string&) {}
  void EndSample() {}

  void SetOpenLogDebug(bool on);
  bool GetOpenLogDebug() const { return QLog::GetDebugLinesOn(); }
  void SetOpenLogModelDebug(bool on);
  bool GetOpenLogModelDebug() const { return mOpenLogModelDebug; }
  void SetOpenLogEffectDebug(bool on);
  bool GetOpenLogEffectDebug() const { return mOpenLogEffectEebug; }
  void SetHideAllEffect(bool on) { mHideAllEffect = on; }
  bool GetHideAllEffect() const { return mHideAllEffect; }
  void SetHideMainRoleEffect(bool on) { m_hide_mainrole_effect = on; }
  bool GetHideMainRoleEffect() const { return m_hide_mainrole_effect; }
  void SetHideOtherRoleEffect(bool on) { m_hide_otherrole_effect = on; }
  bool GetHideOtherRoleEffect() const { return m_hide_otherrole_effect; }
  void SetHideSceneEffect(bool on) { m_hide_scene_effect = on; }
  bool GetHideSceneEffect() const { return m_hide_scene_effect; }

  void PrintMemoryDetail();
  void PrintMemPerformanceLog();
  void GetModelRootNodeAllInfo();
  void GetModelTemplatePoolNodeAllInfo();
  bool GetShowFPSPanel() const { return mOpenFpsPanel; }
  // Flips the graph switch: destroys the frame-rate graph when it was on, creates it otherwise.
  void ChangeFPSPanelState();
  // The debug overlay (immediate-mode, drawn by a caller's OnGui from y down by lineHeight).
  void NormalDebugSwitch(float& y, float lineHeight);
  void DetailDebugSwitch(float& y, float lineHeight);
  void LuaProfilerSwitch(float& y, float lineHeight);

  bool GetShowDebugUI() const { return showDebugUI; }
  void SetShowDebugUI(bool on) { showDebugUI = on; }
  bool showDebugUI = false;
  bool mOpenFpsPanel = false;
  bool mShowNormlDebugUI = false;
  bool mShowDetailDebugUI = false;
  bool mOpenLuaProfiler = false;
  float mFPS = 0;
  int mUsedMemory = 0;

  // Real time since start-up; tests install a stepped clock.
  static void SetClock(std::function<double()> clock);
  // Drops every queued text, upload record and switch (tests).
  static void ResetForTest();

  static inline std::atomic<bool> m_force_destroy{false};

 private:
  static double Now();
  // Has the logger hand its alerts here (see the header's first comment).
  static void TakeLogAlerts();

  static inline std::atomic<bool> mErrorPrint{false};
  static inline std::atomic<bool> m_upload_lua_error{false};

  std::atomic<bool> mOpenLogEffectEebug{false};
  std::atomic<bool> mOpenLogModelDebug{false};
  std::atomic<bool> mHideAllEffect{false};
  bool m_hide_mainrole_effect = false;
  bool m_hide_otherrole_effect = false;
  bool m_hide_scene_effect = false;
  std::map<std::string, float> m_item_list;
  std::map<std::string, float> m_show_item_list;
};

}  // namespace orv
