#pragma once
// The failing file layer for tests: the real layer (or another) until the N-th operation of the
// chosen kinds, counted from 1 across all threads. There it fails that one operation, or dies
// (that operation and every later one that would change the disk fail, as if the process had been
// killed there, and nothing is cleaned up), or crashes (the process ends at once with
// kCrashExitCode, leaving the disk exactly as a kill would; run it in a child process). A write
// that dies or crashes is torn: half its bytes reach the file first.
// Count() tells how many operations of each kind a clean run made, so a test can step N over them.
//
// Threads: any thread; the counters are locked.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/files/files.h"

namespace orv::host {

enum class FileOp : unsigned {
  kOpen = 1u << 0,
  kWrite = 1u << 1,
  kSync = 1u << 2,       // a writer's flush
  kSyncFiles = 1u << 3,  // a batch flush
  kSyncDir = 1u << 4,
  kRename = 1u << 5,
  kRemove = 1u << 6,
};
constexpr FileOp operator|(FileOp a, FileOp b) {
  return static_cast<FileOp>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool Has(FileOp set, FileOp op) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(op)) != 0;
}
// What a kill can land on: every write, flush and rename.
constexpr FileOp kDurableOps =
    FileOp::kWrite | FileOp::kSync | FileOp::kSyncFiles | FileOp::kSyncDir | FileOp::kRename;

class FailingFiles : public Files {
 public:
  enum class Effect { kFail, kDie, kCrash };
  static constexpr int kCrashExitCode = 86;

  explicit FailingFiles(Files& inner = Files::Real()) : inner_(inner) {}
  FailingFiles(FileOp kinds, int n, Effect effect, Files& inner = Files::Real()) : inner_(inner) {
    FailAt(kinds, n, effect);
  }

  // The n-th operation of `kinds` fails, dies or crashes; 0 never.
  void FailAt(FileOp kinds, int n, Effect effect);
  // Operations of `kinds` made so far (all kinds are counted, whichever are chosen).
  int Count(FileOp kinds) const;
  bool dead() const;

  std::unique_ptr<FileWriter> Open(const std::string& path, OpenMode mode, int64_t* length,
                                   std::string* error) override;
  bool Rename(const std::string& from, const std::string& to, std::string* error) override;
  bool SyncFiles(const std::vector<std::string>& paths, std::string* error) override;
  bool WriteThroughFiles(const std::vector<std::string>& paths, std::string* error) override;
  bool SyncDir(const std::string& dir, std::string* error) override;
  bool DropPrefix(const std::string& path, int64_t offset, std::string* error) override;
  bool Remove(const std::string& path, std::string* error = nullptr) override;
  bool CreateDirectories(const std::string& dir, std::string* error) override;
  bool Exists(const std::string& path) override { return inner_.Exists(path); }
  ReadStatus ReadWhole(const std::string& path, std::string* out, std::string* error) override {
    return inner_.ReadWhole(path, out, error);
  }

 private:
  class Writer;
  enum class Action { kGo, kFail, kKill };
  // Counts one operation and tells what becomes of it.
  Action Decide(FileOp op, std::string* error);
  // Dies, or crashes the process.
  void Kill(std::string* error);
  // Counts one operation; false (with the reason) when it must not happen.
  bool Step(FileOp op, std::string* error);

  Files& inner_;
  mutable std::mutex m_;
  FileOp kinds_ = FileOp{};
  int n_ = 0;
  Effect effect_ = Effect::kFail;
  int seen_ = 0;  // operations of kinds_ so far
  std::vector<int> counts_ = std::vector<int>(7, 0);
  bool dead_ = false;
};

}  // namespace orv::host
