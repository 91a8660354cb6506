#include "engine/platform/stat_helper.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <set>

#include "engine/core/common_proxy.h"
#include "engine/core/q_log.h"

namespace orv {
namespace {

// Shared state of the static half, under one lock (see the header).
struct Shared {
  std::mutex mu;
  std::deque<std::string> errors;
  std::set<std::string> uploaded;  // digests of texts already uploaded in this run
  std::string error_url;
  StatHelper::ErrorSender sender;
  std::function<double()> clock;
};

Shared& S() {
  static Shared* s = new Shared();
  return *s;
}

const auto kStart = std::chrono::steady_clock::now();

// Length of the first `units` UTF-16 units of UTF-8 text, in bytes, never inside a character.
size_t PrefixBytes(const std::string& s, size_t units) {
  size_t i = 0, u = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    size_t w = len == 4 ? 2 : 1;
    if (u + w > units || i + len > s.size()) break;
    u += w;
    i += len;
  }
  return i;
}

size_t Utf16Length(const std::string& s) {
  size_t u = 0;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    u += len == 4 ? 2 : 1;
    i += len;
  }
  return u;
}

}  // namespace

StatHelper& StatHelper::Instance() {
  static StatHelper* inst = new StatHelper();
  return *inst;
}

void StatHelper::AlertWindow(const std::string& type, const std::string& content, bool isUpload) {
  {
    std::lock_guard<std::mutex> g(S().mu);
    if (mErrorPrint && type.find(kEngineAlertType) == std::string::npos &&
        S().errors.size() < kMaxQueuedErrors) {
      S().errors.push_back(content);
    }
  }
  if (m_upload_lua_error && isUpload) upLoadError(type, content);
}

void StatHelper::upLoadError(const std::string& type, const std::string& content) {
  std::string key =
      Utf16Length(content) <= 200 ? content : content.substr(0, PrefixBytes(content, 199));
  std::string id = StrToMD5(key);
  std::string url;
  ErrorSender sender;
  {
    std::lock_guard<std::mutex> g(S().mu);
    if (!S().uploaded.insert(id).second) return;
    url = S().error_url;
    sender = S().sender;
  }
  QLog::Log("start upload {0} error", type);
  if (url.empty()) {
    QLog::Log("Have not get the ClientInfo.error_url, can't send wwwform");
    return;
  }
  char when[64];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
  std::vector<std::pair<std::string, std::string>> form = {
      {"sys_type", "headless"}, {"res_ver", "36250"}, {"code_type", type}, {"error_id", id},
      {"msg", content},         {"cur_time", when},   {"code_ver", "0000"}};
  if (sender) sender(url, form);
}

std::string StatHelper::StrToMD5(const std::string& text) { return CommonProxy::MD5Buffer(text); }

bool StatHelper::NeedShowErrorWindow() {
  std::lock_guard<std::mutex> g(S().mu);
  return mErrorPrint && !S().errors.empty();
}

std::string StatHelper::GetFirstErrorInfo() {
  std::lock_guard<std::mutex> g(S().mu);
  return S().errors.empty() ? std::string() : S().errors.front();
}

void StatHelper::RemoveFirstErrorInfo() {
  std::lock_guard<std::mutex> g(S().mu);
  if (!S().errors.empty()) S().errors.pop_front();
}

void StatHelper::SetNeedShowErrorWindow(bool show) { mErrorPrint = show; }

std::vector<std::string> StatHelper::ErrorList() {
  std::lock_guard<std::mutex> g(S().mu);
  return {S().errors.begin(), S().errors.end()};
}

void StatHelper::SetErrorUrl(const std::string& url) {
  std::lock_guard<std::mutex> g(S().mu);
  S().error_url = url;
}

void StatHelper::SetErrorSender(ErrorSender sender) {
  std::lock_guard<std::mutex> g(S().mu);
  S().sender = std::move(sender);
}

void StatHelper::SetClock(std::function<double()> clock) {
  std::lock_guard<std::mutex> g(S().mu);
  S().clock = std::move(clock);
}

double StatHelper::Now() {
  std::function<double()> clock;
  {
    std::lock_guard<std::mutex> g(S().mu);
    clock = S().clock;
  }
  if (clock) return clock();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count();
}

void StatHelper::BeginTimer(const std::string& name) {
  m_item_list[name] = static_cast<float>(Now());
}

float StatHelper::EndTimer(const std::string& name) {
  auto it = m_item_list.find(name);
  float seconds = it == m_item_list.end() ? 0.0f : static_cast<float>(Now()) - it->second;
  float ms = seconds * 1000.0f;
  m_show_item_list[name] = ms;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", ms);
  QLog::Log("[key_stat] " + name + ":" + buf + "ms");
  return seconds;
}

void StatHelper::SetOpenLogDebug(bool on) {
  QLog::Log("set log debug : {0}", on);
  mOpenLogDebug = on;
}

void StatHelper::SetOpenLogModelDebug(bool on) {
  QLog::Log("set model log debug : {0}", on);
  mOpenLogModelDebug = on;
}

void StatHelper::SetOpenLogEffectDebug(bool on) {
  QLog::Log("set effect log debug : {0}", on);
  mOpenLogEffectEebug = on;
}

void StatHelper::ResetForTest() {
  {
    std::lock_guard<std::mutex> g(S().mu);
    S().errors.clear();
    S().uploaded.clear();
    S().error_url.clear();
    S().sender = nullptr;
    S().clock = nullptr;
  }
  mErrorPrint = false;
  m_upload_lua_error = false;
  mem_static_flag = false;
  m_force_destroy = false;
  StatHelper& s = Instance();
  s.mOpenLogDebug = false;
  s.mOpenLogEffectEebug = false;
  s.mOpenLogModelDebug = false;
  s.mHideAllEffect = false;
  s.m_item_list.clear();
  s.m_show_item_list.clear();
}

}  // namespace orv
