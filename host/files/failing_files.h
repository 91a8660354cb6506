#pragma once
// The failing file layer for tests: the real layer (or another) until the N-th operation of the
// chosen kinds, counted from 1 across all threads. There it fails that one operation, or dies
// (that operation and every later one that would change the disk fail, as if the process had been
// killed there, and nothing is cleaned up), or crashes (the process ends at once with
// kCrashExitCode, leaving the disk exactly as a kill would; run it in a child process). A write
// that dies or crashes is torn: half its bytes reach the file first.
// Count() tells how many operations of each kind a clean run made, so a test can step N over them.
//
// Power cut (Effect::kPowerCut): a kill keeps what the kernel has cached, a power cut does not.
// In this mode the layer tracks what the disk would keep: a file's bytes are kept once a flush
// of that file (Sync, SyncFiles, DropPrefix) or, for bytes written through to the device
// (WriteThrough, WriteThroughFiles), any later flush has passed; a rename is kept once its
// directory is flushed (with bytes not yet kept, the new name keeps an empty file: torn); a
// file's own flush also keeps its name (as a journalling file system does). Removals are kept at
// once. At the N-th operation every change not kept is undone on the disk (files back to their
// kept bytes or gone) and the process ends with kCrashExitCode. Other writers of the disk (the
// database's own files) report their writes, flushes and removals through NoteWrite, NoteSync
// and NoteRemove, so their unflushed writes go too. Run it in a child process.
//
// Threads: any thread; the counters are locked.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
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
  enum class Effect { kFail, kDie, kCrash, kPowerCut };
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

  // For writers outside the layer (the database's files): count and track one write (or
  // truncation), one flush or one removal of `path`; false (with the reason) when it must not
  // happen. Call before the operation itself.
  bool NoteWrite(const std::string& path, std::string* error);
  bool NoteSync(const std::string& path, std::string* error);
  bool NoteRemove(const std::string& path, std::string* error);
  // Power cut now (after the last operation of a run): undoes what the disk would not keep and
  // ends the process with kCrashExitCode. Other modes: nothing.
  void CutPowerNow();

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
  // Power cut: what the disk keeps. All under m_.
  void TrackChangeLocked(const std::string& path);
  void TrackFlushLocked(const std::string& path);
  void TrackBarrierLocked();
  void TrackRenameLocked(const std::string& from, const std::string& to);
  void TrackDirFlushLocked(const std::string& dir);
  void CutPowerLocked();
  bool tracking() const { return effect_ == Effect::kPowerCut; }

  Files& inner_;
  mutable std::mutex m_;
  FileOp kinds_ = FileOp{};
  int n_ = 0;
  Effect effect_ = Effect::kFail;
  int seen_ = 0;  // operations of kinds_ so far
  std::vector<int> counts_ = std::vector<int>(7, 0);
  bool dead_ = false;
  // Names whose content on the disk after a cut differs from now: the content kept (none: no
  // file).
  std::map<std::string, std::optional<std::string>> kept_;
  std::set<std::string> unflushed_;      // names whose current bytes are not kept yet
  std::set<std::string> written_through_;  // kept at the next flush of any file
  struct PendingRename {
    std::string from, to;
  };
  std::vector<PendingRename> renames_;  // not kept until their directory is flushed
};

}  // namespace orv::host
