/*
 * Collects error alerts, uploads each distinct error text, times named sections and draws the
 * debug overlay. An alert enters through AlertWindow, which may queue its text for the error
 * window and, separately, upload it at once or park it until OnUpdate runs on the main thread. The
 * queue, the parked uploads, the digests of sent texts and the clock share one mutex, which is
 * released before the logger, an upload or the clock function is called. The overlay methods draw
 * one section each and move the caller's y down, so they can be called one after another.
 */
#include "engine/platform/stat_helper.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <set>
#include <thread>

#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/common_const.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/string_util.h"
#include "engine/log/q_log.h"
#include "engine/net/http_accessor.h"
#include "engine/net/protocal.h"
#include "engine/platform/hard_ware_quality.h"
#include "engine/platform/performance_module.h"
#include "engine/platform/stat_views.h"
#include "host/gui/gui.h"
#include "host/render/render_texture.h"

namespace orv {
namespace {

// Shared state of the static half, under one lock (see the header).
struct Shared {
  std::mutex mu;
  // Oldest first. AlertWindow and SetErrorList both keep it to kMaxQueuedErrors entries.
  std::deque<std::string> errors;
  std::set<std::string> uploaded;  // digests of texts already uploaded in this run
  // Alerts raised off the main thread whose upload waits for the frame step.
  std::vector<std::pair<std::string, std::string>> waiting_uploads;
  // Empty means real time counted from kStart; Now chooses between the two.
  std::function<double()> clock;
};

// Allocated once and never freed, so a worker thread that raises an alert while the process exits
// still finds a live mutex and queue.
Shared& S() {
  static Shared* s = new Shared();
  return *s;
}

// The zero point of Now. A steady clock keeps timers right when the system time is changed.
const auto kStart = std::chrono::steady_clock::now();
// Static initialisation runs on the process's main thread.
const std::thread::id kMainThread = std::this_thread::get_id();

// Rounds to the given number of decimals: 12.345 with 1 gives "12.3". Output beyond 63 characters
// is cut by snprintf.
std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

}  // namespace

StatHelper& StatHelper::Instance() {
  static StatHelper* inst = new StatHelper();
  return *inst;
}

// Queueing and uploading are decided independently: a text that is not queued can still be
// uploaded, and the other way round. When the queue is full the new text is dropped and the older
// ones stay, so the window shows the first errors of a series.
void StatHelper::AlertWindow(const std::string& type, const std::string& content, bool isUpload) {
  {
    // The inner block ends the lock before the upload below, because upLoadError takes the same
    // non-recursive mutex and also logs.
    std::lock_guard<std::mutex> g(S().mu);
    // This is a substring test, so a type that merely contains the engine alert type is kept out
    // of the queue too.
    if (mErrorPrint && type.find(kEngineAlertType) == std::string::npos &&
        S().errors.size() < kMaxQueuedErrors) {
      S().errors.push_back(content);
    }
  }
  if (!m_upload_lua_error || !isUpload) return;
  if (!IsMainThread()) {
    std::lock_guard<std::mutex> g(S().mu);
    S().waiting_uploads.emplace_back(type, content);
    return;
  }
  upLoadError(type, content);
}

void StatHelper::TakeLogAlerts() { QLog::SetAlertHandler(&StatHelper::AlertWindow); }

bool StatHelper::IsMainThread() { return std::this_thread::get_id() == kMainThread; }

void StatHelper::OnUpdate() {
  std::vector<std::pair<std::string, std::string>> waiting;
  {
    // Swapping empties the shared list in one short step and lets the uploads run unlocked. An
    // alert parked by another thread during the loop waits for the next frame.
    std::lock_guard<std::mutex> g(S().mu);
    waiting.swap(S().waiting_uploads);
  }
  for (const auto& [type, content] : waiting) upLoadError(type, content);
}

// Uploads a text at most once per run, recognised by a digest of its beginning. Callers must not
// hold the lock.
void StatHelper::upLoadError(const std::string& type, const std::string& content) {
  // Up to 200 UTF-16 units the whole text is the key; from 201 on, only the prefix for 199 units
  // is. Two long errors that differ only after that prefix therefore count as the same one. The
  // msg field still carries the full text.
  std::string key = StringUtil::Utf16Length(content) <= 200
                        ? content
                        : content.substr(0, StringUtil::Utf16PrefixBytes(content, 199));
  std::string id = StrToMD5(key);
  {
    std::lock_guard<std::mutex> g(S().mu);
    // insert reports false in second when the digest is already there. Testing and recording in
    // one locked step lets just one of several callers with the same text go on.
    if (!S().uploaded.insert(id).second) return;
  }
  QLog::Log("start upload {0} error", type);
  char when[64];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // The reentrant form fills the local tm instead of a static buffer that other threads could
  // overwrite.
  localtime_r(&now, &tm);
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
  HttpForm form;
  form.AddField("sys_type", CommonProxy::getDeviceModel());
  form.AddField("res_ver", "36250");
  form.AddField("code_type", type);
  form.AddField("error_id", id);
  form.AddField("msg", content);
  form.AddField("cur_time", when);
  form.AddField("code_ver", "0000");
  if (Protocal::g_read_msg_type != 0) {
    QLog::Log("upload error NetId = " + std::to_string(Protocal::g_read_msg_type));
  }
  const std::string url = CommonProxy::error_url;
  if (url.empty()) {
    QLog::Log("Have not get the ClientInfo.error_url, can't send wwwform");
    return;
  }
  // The outcome lines stay below error level: an error line would raise a new alert.
  HttpAccessor::Instance().StartRequestGetEx(
      url,
      [](const HttpRequestResult& r) {
        if (r.Status == 200) {
          QLog::Log("upload error log success, Http Status Code: {0}", r.Status);
        } else {
          QLog::LogWarning("upload error log failed: {0}, Http Status Code: {1}", r.Error,
                           r.Status);
        }
      },
      15000, 3, std::move(form));
}

std::string StatHelper::StrToMD5(const std::string& text) { return CommonProxy::MD5Buffer(text); }

// Turning the error print off hides queued texts without removing them; they count again once it
// is back on.
bool StatHelper::NeedShowErrorWindow() {
  std::lock_guard<std::mutex> g(S().mu);
  return mErrorPrint && !S().errors.empty();
}

// Leaves the text in the queue, and gives an empty string when there is none. RemoveFirstErrorInfo
// takes it off, which also makes room for a new alert.
std::string StatHelper::GetFirstErrorInfo() {
  std::lock_guard<std::mutex> g(S().mu);
  return S().errors.empty() ? std::string() : S().errors.front();
}

void StatHelper::RemoveFirstErrorInfo() {
  std::lock_guard<std::mutex> g(S().mu);
  if (!S().errors.empty()) S().errors.pop_front();
}

void StatHelper::SetNeedShowErrorWindow(bool show) {
  mErrorPrint = show;
  // The handler stays installed when a switch is turned off again; AlertWindow checks the switches
  // itself on each alert.
  TakeLogAlerts();
  if (show) ErrorWindow::CreateInstance();
}

void StatHelper::SetErrorPrint(bool on) {
  mErrorPrint = on;
  TakeLogAlerts();
}

void StatHelper::SetUploadLuaError(bool on) {
  m_upload_lua_error = on;
  TakeLogAlerts();
}

std::vector<std::string> StatHelper::ErrorList() {
  std::lock_guard<std::mutex> g(S().mu);
  return {S().errors.begin(), S().errors.end()};
}

void StatHelper::SetErrorList(const std::vector<std::string>& list) {
  std::lock_guard<std::mutex> g(S().mu);
  // The minimum keeps the end iterator inside a short list: 8 texts store the first 6, 2 texts
  // store both.
  S().errors.assign(list.begin(), list.begin() + std::min<size_t>(list.size(), kMaxQueuedErrors));
}

void StatHelper::SetClock(std::function<double()> clock) {
  std::lock_guard<std::mutex> g(S().mu);
  S().clock = std::move(clock);
}

double StatHelper::Now() {
  std::function<double()> clock;
  {
    std::lock_guard<std::mutex> g(S().mu);
    // The function is copied under the lock and called after it, so a clock that uses the helper
    // itself cannot deadlock.
    clock = S().clock;
  }
  if (clock) return clock();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count();
}

// Beginning a name again overwrites its earlier start time.
void StatHelper::BeginTimer(const std::string& name) {
  m_item_list[name] = static_cast<float>(Now());
}

// Returns seconds but stores and logs milliseconds: begun at 2.0 and ended at 2.25, it returns
// 0.25 and logs 250.00ms. A name never begun gives 0. The start time is kept, so ending the same
// name again measures from the same beginning.
float StatHelper::EndTimer(const std::string& name) {
  auto it = m_item_list.find(name);
  float seconds = it == m_item_list.end() ? 0.0f : static_cast<float>(Now()) - it->second;
  float ms = seconds * 1000.0f;
  m_show_item_list[name] = ms;
  QLog::Log("[key_stat] " + name + ":" + Fixed(ms, 2) + "ms");
  return seconds;
}

void StatHelper::SetOpenLogDebug(bool on) {
  QLog::Log("set log debug : {0}", on);
  QLog::SetDebugLinesOn(on);
}

void StatHelper::SetOpenLogModelDebug(bool on) {
  QLog::Log("set model log debug : {0}", on);
  mOpenLogModelDebug = on;
}

void StatHelper::SetOpenLogEffectDebug(bool on) {
  QLog::Log("set effect log debug : {0}", on);
  mOpenLogEffectEebug = on;
}

// ---- Memory lines, model info, the frame-rate graph switch -------------------------------------

void StatHelper::PrintMemoryDetail() {
  const PerformanceModule& perf = PerformanceModule::Instance();
  QLog::Log("PSS Memory:{0}  Allocate/Reserved Memory:{1}/{2} usedMote / TotalMote: {3}/{4}",
            std::to_string(CommonProxy::GetUsedMemory()),
            std::to_string(perf.GetTotalAllocatedMemory()),
            std::to_string(perf.GetTotalReservedMemory()),
            Fixed(perf.GetMonoUsedSize() / 1000.0 / 1024.0, 1),
            Fixed(perf.GetMonoHeapSize() / 1000.0 / 1024.0, 1));
}

void StatHelper::PrintMemPerformanceLog() { PerformanceModule::Instance().PrintLog(true); }
void StatHelper::GetModelRootNodeAllInfo() { QLog::Log("log model root info"); }
void StatHelper::GetModelTemplatePoolNodeAllInfo() { QLog::Log("log model template info"); }

void StatHelper::ChangeFPSPanelState() {
  const bool was_on = mOpenFpsPanel;
  // The flag changes before the panel is made or destroyed, so the branch below has to use the
  // saved old value.
  mOpenFpsPanel = !was_on;
  if (was_on) {
    StaticPanel::Destroy();
  } else {
    StaticPanel::CreateInstance();
  }
}

// ---- Debug overlay ----------------------------------------------------------------------------

namespace {

host::GuiStyle InfoStyle() {
  host::GuiStyle st;
  st.fontSize = 20;
  st.textColor = host::Color(1, 1, 1, 1);
  return st;
}

host::GuiStyle SeparatorStyle() {
  host::GuiStyle st;
  st.fontSize = 20;
  st.textColor = host::Color(1, 0, 0, 1);
  return st;
}

// Draws one row and moves y to the next: with y 60 and a line height of 30, the following row
// starts at 90. The label's 200 high box does not affect the spacing.
void Line(float& y, float lineHeight, const std::string& text, const host::GuiStyle& style) {
  host::Gui::Label(host::Rect(0, y, 400, 200), text, style);
  y += lineHeight;
}

}  // namespace

// The button is drawn even when the section is closed, since it is the way to open it. A click
// flips the flag before the test below, so the rows appear or vanish within the same call.
void StatHelper::NormalDebugSwitch(float& y, float lineHeight) {
  if (host::Gui::Button(host::Rect(0, y, 200, 60),
                        mShowNormlDebugUI ? "关闭debug信息" : "显示debug信息")) {
    mShowNormlDebugUI = !mShowNormlDebugUI;
  }
  y += lineHeight;
  if (!mShowNormlDebugUI) return;
  const PerformanceModule& perf = PerformanceModule::Instance();
  const auto info = InfoStyle();
  const auto sep = SeparatorStyle();
  // The frame rate and used memory come from fields of this object, while the rows after them ask
  // PerformanceModule on every draw.
  Line(y, lineHeight, "FPS:  " + Fixed(mFPS, 2), info);
  Line(y, lineHeight, "PSS Memory:  " + std::to_string(mUsedMemory), info);
  Line(y, lineHeight,
       "AllocateMemory / ReservedMemory: " + std::to_string(perf.GetTotalAllocatedMemory()) +
           " / " + std::to_string(perf.GetTotalReservedMemory()),
       info);
  Line(y, lineHeight,
       "UsedMote / TotalMote: " + std::to_string(perf.GetMonoUsedSize()) + " / " +
           std::to_string(perf.GetMonoHeapSize()),
       info);
  Line(y, lineHeight, "------------------", sep);
  Line(y, lineHeight, "LuaGCCount: " + std::to_string(perf.GetLuaCount() / 1024), info);
  Line(y, lineHeight, "------------------", sep);
}

void StatHelper::DetailDebugSwitch(float& y, float lineHeight) {
  if (host::Gui::Button(host::Rect(0, y, 200, 60),
                        mShowDetailDebugUI ? "关闭详细debug" : "显示详细debug")) {
    mShowDetailDebugUI = !mShowDetailDebugUI;
  }
  y += lineHeight;
  if (!mShowDetailDebugUI) return;
  const auto info = InfoStyle();
  Line(y, lineHeight,
       "特效系统总数 / 允许特效系统数: 0 / " +
           std::to_string(HardWareQuality::GetParticleBalanceCount()),
       info);
  Line(y, lineHeight, "ModelData数量: 0", info);
  Line(y, lineHeight, "有效特效数 / 特效总数： 0 / 0", info);
  Line(y, lineHeight,
       "rendertexture 占内存 / 个数： " +
           Fixed(static_cast<double>(host::RenderTexture::createdBytes()) / 1024.0 / 1024.0, 2) +
           " / " + std::to_string(host::RenderTexture::createdCount()),
       info);
}

// The script table holds the real setting and is read again on every draw, so a change made by a
// script shows here. A missing value counts as 0, meaning off.
void StatHelper::LuaProfilerSwitch(float& y, float lineHeight) {
  auto table = LuaScriptMgr::Instance().GetLuaTable("ConfigTable.ScriptModule");
  const double value = table.Get<double>("open_lua_profiler").value_or(0);
  mOpenLuaProfiler = value > 0;
  if (host::Gui::Button(host::Rect(0, y, 200, 60),
                        mOpenLuaProfiler ? "关闭 lua profiler" : "开启 lua profiler")) {
    mOpenLuaProfiler = !mOpenLuaProfiler;
    // Without this write the next draw would read the old value and undo the click.
    table.Set<int>("open_lua_profiler", mOpenLuaProfiler ? 1 : 0);
  }
  y += lineHeight;
}

// The lock covers just the shared state and is released before the logger is called. The alert
// handler stays installed, but with both alert switches off it does nothing.
void StatHelper::ResetForTest() {
  {
    std::lock_guard<std::mutex> g(S().mu);
    S().errors.clear();
    S().uploaded.clear();
    S().waiting_uploads.clear();
    S().clock = nullptr;
  }
  mErrorPrint = false;
  m_upload_lua_error = false;
  m_force_destroy = false;
  StatHelper& s = Instance();
  QLog::SetDebugLinesOn(false);
  s.mOpenLogEffectEebug = false;
  s.mOpenLogModelDebug = false;
  s.mHideAllEffect = false;
  s.m_hide_mainrole_effect = s.m_hide_otherrole_effect = s.m_hide_scene_effect = false;
  s.m_item_list.clear();
  s.m_show_item_list.clear();
  // These two return to their configured defaults, not simply to false.
  s.showDebugUI = CommonConst::EnableStatDebugInfo;
  s.mOpenFpsPanel = CommonConst::OpenFPSPanel;
  s.mShowNormlDebugUI = s.mShowDetailDebugUI = s.mOpenLuaProfiler = false;
  s.mFPS = 0;
  s.mUsedMemory = 0;
}

}  // namespace orv
