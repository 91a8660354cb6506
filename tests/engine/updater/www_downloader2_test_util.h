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
#include "engine/core/q_log.h"
#include "engine/resources/res_downloader.h"
#include "engine/updater/www_downloader2.h"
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
class DyingFiles : public UpdaterFiles {
 public:
  explicit DyingFiles(int die_at = 0) : die_at_(die_at) {}

  std::unique_ptr<Writer> Open(const std::string& path, bool append, int64_t* length,
                               std::string* error) override {
    auto inner = UpdaterFiles::Open(path, append, length, error);
    if (!inner) return nullptr;
    return std::make_unique<DyingWriter>(this, std::move(inner));
  }
  bool Rename(const std::string& from, const std::string& to, std::string* error) override {
    if (!Step()) {
      *error = "killed";
      return false;
    }
    return UpdaterFiles::Rename(from, to, error);
  }
  // A batch flush counts as one step: a kill can land there too.
  bool SyncFiles(const std::vector<std::string>& paths, std::string* error) override {
    if (!Step()) {
      *error = "killed";
      return false;
    }
    return UpdaterFiles::SyncFiles(paths, error);
  }
  int ops() const {
    std::lock_guard<std::mutex> g(m_);
    return ops_;
  }

 private:
  class DyingWriter : public Writer {
   public:
    DyingWriter(DyingFiles* owner, std::unique_ptr<Writer> inner)
        : owner_(owner), inner_(std::move(inner)) {}
    bool Write(const void* data, std::size_t size, std::string* error) override {
      if (!owner_->Step()) {
        *error = "killed";
        return false;
      }
      return inner_->Write(data, size, error);
    }
    bool Sync(std::string* error) override { return inner_->Sync(error); }
    bool Close(std::string* error) override { return inner_->Close(error); }

   private:
    DyingFiles* owner_;
    std::unique_ptr<Writer> inner_;
  };

  bool Step() {
    std::lock_guard<std::mutex> g(m_);
    ++ops_;
    if (die_at_ > 0 && ops_ >= die_at_) dead_ = true;
    return !dead_;
  }

  int die_at_;
  mutable std::mutex m_;
  int ops_ = 0;
  bool dead_ = false;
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
