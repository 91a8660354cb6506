#pragma once
// Shared pieces of the updater tests: a thread-safe log capture, rows recorded by a fake info
// database, a file layer that dies at its N-th write or rename, and waiting on worker results.

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <deque>
#include "engine/log/q_log.h"
#include "engine/resources/res_downloader.h"
#include "engine/updater/www_downloader2.h"
#include "host/files/failing_files.h"
#include "tests/support/held_downloader.h"

namespace orv::test {

class SafeLog {
 public:
  SafeLog() {
    id_ = QLog::AddObserver([this](int, std::string_view text) {
      std::lock_guard<std::mutex> g(m_);
      lines_.emplace_back(text);
    });
  }
  ~SafeLog() { QLog::RemoveObserver(id_); }
  int Count(std::string_view needle) const {
    std::lock_guard<std::mutex> g(m_);
    int n = 0;
    for (const auto& l : lines_) n += l.find(needle) != std::string::npos;
    return n;
  }
  bool Has(std::string_view needle) const { return Count(needle) > 0; }

 private:
  int id_ = 0;
  mutable std::mutex m_;
  std::vector<std::string> lines_;
};

// The rows a worker writes, with an optional failure.
class FakeRows {
 public:
  struct Row {
    int version = 0;
    std::string md5;
    bool operator==(const Row&) const = default;
  };
  bool Update(const std::string& path, int version, const std::string& md5) {
    std::lock_guard<std::mutex> g(m_);
    if (fail_) return false;
    rows_[path] = {version, md5};
    return true;
  }
  bool Forget(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> g(m_);
    if (fail_) return false;
    for (const auto& p : paths) rows_.erase(p);
    return true;
  }
  void Set(const std::string& path, int version, const std::string& md5) {
    std::lock_guard<std::mutex> g(m_);
    rows_[path] = {version, md5};
  }
  std::optional<Row> Get(const std::string& path) const {
    std::lock_guard<std::mutex> g(m_);
    auto it = rows_.find(path);
    if (it == rows_.end()) return std::nullopt;
    return it->second;
  }
  std::size_t Count() const {
    std::lock_guard<std::mutex> g(m_);
    return rows_.size();
  }
  void SetFailing(bool fail) {
    std::lock_guard<std::mutex> g(m_);
    fail_ = fail;
  }

 private:
  mutable std::mutex m_;
  std::map<std::string, Row> rows_;
  bool fail_ = false;
};

// The real file layer until its N-th write, rename or batch flush (counted from 1); from then on
// every one fails, as if the process had died there. 0 never fails; ops() counts them.
class DyingFiles : public host::FailingFiles {
 public:
  static constexpr host::FileOp kSteps =
      host::FileOp::kWrite | host::FileOp::kRename | host::FileOp::kSyncFiles;
  explicit DyingFiles(int die_at = 0) : FailingFiles(kSteps, die_at, Effect::kDie) {}
  int ops() const { return Count(kSteps); }
};

// Polls until pred holds (a worker thread delivers); false after a generous bound.
inline bool WaitUntil(const std::function<bool()>& pred, int max_ms = 30000) {
  for (int i = 0; i < max_ms; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return pred();
}

}  // namespace orv::test
