/*
 * Wraps another file layer and decides, operation by operation, whether to pass a call on, refuse
 * it or end the run. Counted calls go through Step, or through Decide and Kill where work is
 * needed between them. In power-cut mode the Track methods also keep a model of the disk under m_:
 * kept_ holds what each changed name would fall back to, and CutPowerLocked writes that back. A
 * change is tracked before the inner call, while the old bytes can still be read; a flush made
 * through the inner layer is tracked after it has succeeded.
 */
#include "host/files/failing_files.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace orv::host {

namespace {

// The file's bytes now; none when there is no file.
std::optional<std::string> ReadNow(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string ParentOf(const std::string& path) {
  return std::filesystem::path(path).lexically_normal().parent_path().string();
}

// lexically_normal keeps a trailing slash, so "/d/" would not match the "/d" that ParentOf gives
// for "/d/f".
std::string NormalDir(const std::string& dir) {
  std::string d = std::filesystem::path(dir).lexically_normal().string();
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

}  // namespace

class FailingFiles::Writer : public FileWriter {
 public:
  Writer(FailingFiles* owner, std::unique_ptr<FileWriter> inner, std::string path)
      : owner_(owner), inner_(std::move(inner)), path_(std::move(path)) {}
  bool Write(const void* data, std::size_t size, std::string* error) override {
    // Uses Decide instead of Step because a kill here must first let half the bytes through, and
    // Step would already have killed.
    const Action action = owner_->Decide(FileOp::kWrite, error);
    if (action == Action::kGo) {
      if (owner_->tracking()) {
        std::lock_guard<std::mutex> g(owner_->m_);
        owner_->TrackChangeLocked(path_);
      }
      return inner_->Write(data, size, error);
    }
    if (action == Action::kFail) return false;
    if (owner_->effect_ == Effect::kPowerCut) {
      owner_->Kill(error);  // the cut comes before the write
      return false;
    }
    // A torn write: half the bytes reach the file, then the kill.
    std::string ignored;
    // Writing 5 bytes tears after 2. The result is dropped, since Kill supplies the reason.
    inner_->Write(data, size / 2, &ignored);
    owner_->Kill(error);
    return false;
  }
  bool Sync(std::string* error) override {
    if (!owner_->Step(FileOp::kSync, error) || !inner_->Sync(error)) return false;
    if (owner_->tracking()) {
      std::lock_guard<std::mutex> g(owner_->m_);
      owner_->TrackBarrierLocked();
      owner_->TrackFlushLocked(path_);
    }
    return true;
  }
  bool WriteThrough(std::string* error) override {
    if (!owner_->Step(FileOp::kSync, error) || !inner_->WriteThrough(error)) return false;
    if (owner_->tracking()) {
      std::lock_guard<std::mutex> g(owner_->m_);
      // The bytes stay in unflushed_ too, until a later flush reaches TrackBarrierLocked.
      owner_->written_through_.insert(path_);
    }
    return true;
  }
  bool Close(std::string* error) override { return inner_->Close(error); }

 private:
  FailingFiles* owner_;
  std::unique_ptr<FileWriter> inner_;
  std::string path_;
};

void FailingFiles::FailAt(FileOp kinds, int n, Effect effect) {
  std::lock_guard<std::mutex> g(m_);
  kinds_ = kinds;
  n_ = n;
  effect_ = effect;
  // Only the position towards N starts again; counts_ and dead_ carry over, so a dead layer stays
  // dead.
  seen_ = 0;
}

int FailingFiles::Count(FileOp kinds) const {
  std::lock_guard<std::mutex> g(m_);
  int total = 0;
  for (std::size_t i = 0; i < counts_.size(); ++i) {
    if (Has(kinds, static_cast<FileOp>(1u << i))) total += counts_[i];
  }
  return total;
}

bool FailingFiles::dead() const {
  std::lock_guard<std::mutex> g(m_);
  return dead_;
}

FailingFiles::Action FailingFiles::Decide(FileOp op, std::string* error) {
  std::lock_guard<std::mutex> g(m_);
  // Each kind is a single bit and its position is the index: kSync is 1 << 2, so counts_[2].
  // Refused operations of a dead layer are counted as well.
  ++counts_[static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(op)))];
  if (dead_) {
    if (error) *error = "killed";
    return Action::kFail;
  }
  // seen_ grows only for the chosen kinds and equals N just once: with N = 3, the third match is
  // hit and the fourth, finding 4, goes on.
  if (n_ <= 0 || !Has(kinds_, op) || ++seen_ != n_) return Action::kGo;
  if (effect_ == Effect::kFail) {
    if (error) *error = "injected failure";
    return Action::kFail;
  }
  return Action::kKill;
}

void FailingFiles::Kill(std::string* error) {
  std::lock_guard<std::mutex> g(m_);
  // Ends the process: nothing after this reaches the disk.
  if (effect_ == Effect::kCrash) std::_Exit(kCrashExitCode);
  if (effect_ == Effect::kPowerCut) {
    CutPowerLocked();
    std::_Exit(kCrashExitCode);
  }
  dead_ = true;
  if (error) *error = "killed";
}

bool FailingFiles::Step(FileOp op, std::string* error) {
  const Action action = Decide(op, error);
  // Decide has released m_ by now. Kill takes it again, and the mutex is not recursive, so Kill
  // must not be called with it held.
  if (action == Action::kKill) Kill(error);
  return action == Action::kGo;
}

std::unique_ptr<FileWriter> FailingFiles::Open(const std::string& path, OpenMode mode,
                                               int64_t* length, std::string* error) {
  if (!Step(FileOp::kOpen, error)) return nullptr;
  // Must come before the inner open, because a truncating open would leave ReadNow no old bytes to
  // save.
  if (tracking()) {
    std::lock_guard<std::mutex> g(m_);
    TrackChangeLocked(path);  // creating or truncating changes the file too
  }
  auto inner = inner_.Open(path, mode, length, error);
  if (!inner) return nullptr;
  return std::make_unique<Writer>(this, std::move(inner), path);
}

bool FailingFiles::Rename(const std::string& from, const std::string& to, std::string* error) {
  if (!Step(FileOp::kRename, error)) return false;
  if (tracking()) {
    std::lock_guard<std::mutex> g(m_);
    TrackRenameLocked(from, to);
  }
  return inner_.Rename(from, to, error);
}

bool FailingFiles::SyncFiles(const std::vector<std::string>& paths, std::string* error) {
  if (!Step(FileOp::kSyncFiles, error) || !inner_.SyncFiles(paths, error)) return false;
  if (tracking()) {
    std::lock_guard<std::mutex> g(m_);
    TrackBarrierLocked();
    for (const auto& p : paths) TrackFlushLocked(p);
  }
  return true;
}

bool FailingFiles::WriteThroughFiles(const std::vector<std::string>& paths,
                                     std::string* error) {
  if (!Step(FileOp::kSyncFiles, error) || !inner_.WriteThroughFiles(paths, error)) return false;
  if (tracking()) {
    std::lock_guard<std::mutex> g(m_);
    for (const auto& p : paths) {
      if (unflushed_.count(p)) written_through_.insert(p);
    }
  }
  return true;
}

bool FailingFiles::SyncDir(const std::string& dir, std::string* error) {
  if (!Step(FileOp::kSyncDir, error) || !inner_.SyncDir(dir, error)) return false;
  if (tracking()) {
    std::lock_guard<std::mutex> g(m_);
    TrackBarrierLocked();
    TrackDirFlushLocked(dir);
  }
  return true;
}

bool FailingFiles::DropPrefix(const std::string& path, int64_t offset, std::string* error) {
  // Counted as one write. A kill stops it before the inner call, so the file is left whole rather
  // than torn.
  if (!Step(FileOp::kWrite, error)) return false;
  if (tracking()) {
    std::lock_guard<std::mutex> g(m_);
    TrackChangeLocked(path);
  }
  if (!inner_.DropPrefix(path, offset, error)) return false;
  if (tracking()) {
    std::lock_guard<std::mutex> g(m_);
    TrackBarrierLocked();
    TrackFlushLocked(path);  // it flushes the file itself
  }
  return true;
}

bool FailingFiles::Remove(const std::string& path, std::string* error) {
  if (!Step(FileOp::kRemove, error) || !inner_.Remove(path, error)) return false;
  if (tracking()) {
    std::lock_guard<std::mutex> g(m_);
    // Forgets the saved bytes, or a later cut would bring the removed file back.
    TrackFlushLocked(path);  // kept at once
  }
  return true;
}

bool FailingFiles::CreateDirectories(const std::string& dir, std::string* error) {
  if (dead()) {
    if (error) *error = "killed";
    return false;
  }
  return inner_.CreateDirectories(dir, error);
}

bool FailingFiles::NoteWrite(const std::string& path, std::string* error) {
  // The caller writes after this returns, so the saved bytes are those from before its write; a
  // kill here cannot tear a write whose data it never sees.
  const Action action = Decide(FileOp::kWrite, error);
  if (action == Action::kKill) Kill(error);
  if (action != Action::kGo) return false;
  if (tracking()) {
    std::lock_guard<std::mutex> g(m_);
    TrackChangeLocked(path);
  }
  return true;
}

bool FailingFiles::NoteSync(const std::string& path, std::string* error) {
  if (!Step(FileOp::kSync, error)) return false;
  if (tracking()) {
    std::lock_guard<std::mutex> g(m_);
    TrackBarrierLocked();
    TrackFlushLocked(path);
  }
  return true;
}

bool FailingFiles::NoteRemove(const std::string& path, std::string* error) {
  if (!Step(FileOp::kRemove, error)) return false;
  if (tracking()) {
    std::lock_guard<std::mutex> g(m_);
    TrackFlushLocked(path);
  }
  return true;
}

// --- Power cut -----------------------------------------------------------------------------------

void FailingFiles::CutPowerNow() {
  std::lock_guard<std::mutex> g(m_);
  if (!tracking()) return;
  CutPowerLocked();
  std::_Exit(kCrashExitCode);
}

// Saves the content only at the first change since the last flush. If a file holds "a" on the disk
// and becomes "ab" and then "abc" without a flush, a cut restores "a". New bytes also cancel an
// earlier write-through, which did not cover them.
void FailingFiles::TrackChangeLocked(const std::string& path) {
  if (!kept_.count(path)) kept_[path] = ReadNow(path);
  unflushed_.insert(path);
  written_through_.erase(path);
}

void FailingFiles::TrackFlushLocked(const std::string& path) {
  kept_.erase(path);
  unflushed_.erase(path);
  written_through_.erase(path);
}

void FailingFiles::TrackBarrierLocked() {
  // Bytes already on the device are kept by any flush (it flushes the device's cache).
  // Their names too, unless a rename not kept yet gave them the name.
  for (const std::string& p : written_through_) {
    unflushed_.erase(p);
    // If a was written through and then renamed to b, a flush elsewhere keeps the bytes, but b's
    // old content stays in kept_ until the directory is flushed.
    const bool renamed_in = std::any_of(renames_.begin(), renames_.end(),
                                        [&](const PendingRename& r) { return r.to == p; });
    if (!renamed_in) kept_.erase(p);
  }
  written_through_.clear();
}

void FailingFiles::TrackRenameLocked(const std::string& from, const std::string& to) {
  auto state = [this](const std::string& name) {
    auto it = kept_.find(name);
    return it != kept_.end() ? it->second : ReadNow(name);
  };
  std::optional<std::string> to_state = state(to);
  std::optional<std::string> from_state = state(from);
  // If a holds "new" and b holds "old", both flushed, renaming a to b records "old" for b and
  // "new" for a, so a cut undoes the rename.
  kept_[to] = std::move(to_state);
  kept_[from] = std::move(from_state);
  // The marks follow the bytes to the new name and replace those of the file overwritten there.
  const bool unflushed = unflushed_.erase(from) > 0;
  if (unflushed) {
    unflushed_.insert(to);
  } else {
    unflushed_.erase(to);
  }
  const bool through = written_through_.erase(from) > 0;
  if (through) {
    written_through_.insert(to);
  } else {
    written_through_.erase(to);
  }
  renames_.push_back({from, to});
}

void FailingFiles::TrackDirFlushLocked(const std::string& dir) {
  const std::string d = NormalDir(dir);
  std::vector<PendingRename> left;
  for (PendingRename& r : renames_) {
    if (ParentOf(r.to) != d) {
      left.push_back(std::move(r));
      continue;
    }
    // The new name is kept; with bytes not kept yet it keeps an empty file.
    if (unflushed_.count(r.to)) {
      kept_[r.to] = std::string();
    } else {
      kept_.erase(r.to);
    }
    // The old name goes for good only when its directory is the one flushed. After moving /a/x to
    // /b/y, a flush of /b alone leaves the entry for /a/x, and a cut brings it back beside y.
    if (ParentOf(r.from) == d) {
      if (ReadNow(r.from)) {
        kept_[r.from] = std::nullopt;  // made again since: gone on the disk
      } else {
        kept_.erase(r.from);
      }
    }
  }
  renames_ = std::move(left);
}

// Puts each name back by plain system calls, past the inner layer and the counters, since m_ is
// held and the process is about to end. An entry without content stands for a name the disk would
// not have, so it is unlinked.
void FailingFiles::CutPowerLocked() {
  for (const auto& [path, content] : kept_) {
    if (!content) {
      ::unlink(path.c_str());
      continue;
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) continue;
    std::size_t done = 0;
    while (done < content->size()) {
      const ssize_t n = ::write(fd, content->data() + done, content->size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }
}

}  // namespace orv::host
