#include "host/files/failing_files.h"

#include <bit>
#include <cstdlib>
#include <utility>

namespace orv::host {

class FailingFiles::Writer : public FileWriter {
 public:
  Writer(FailingFiles* owner, std::unique_ptr<FileWriter> inner)
      : owner_(owner), inner_(std::move(inner)) {}
  bool Write(const void* data, std::size_t size, std::string* error) override {
    const Action action = owner_->Decide(FileOp::kWrite, error);
    if (action == Action::kGo) return inner_->Write(data, size, error);
    if (action == Action::kFail) return false;
    // A torn write: half the bytes reach the file, then the kill.
    std::string ignored;
    inner_->Write(data, size / 2, &ignored);
    owner_->Kill(error);
    return false;
  }
  bool Sync(std::string* error) override {
    return owner_->Step(FileOp::kSync, error) && inner_->Sync(error);
  }
  bool WriteThrough(std::string* error) override {
    return owner_->Step(FileOp::kSync, error) && inner_->WriteThrough(error);
  }
  bool Close(std::string* error) override { return inner_->Close(error); }

 private:
  FailingFiles* owner_;
  std::unique_ptr<FileWriter> inner_;
};

void FailingFiles::FailAt(FileOp kinds, int n, Effect effect) {
  std::lock_guard<std::mutex> g(m_);
  kinds_ = kinds;
  n_ = n;
  effect_ = effect;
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
  ++counts_[static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(op)))];
  if (dead_) {
    if (error) *error = "killed";
    return Action::kFail;
  }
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
  dead_ = true;
  if (error) *error = "killed";
}

bool FailingFiles::Step(FileOp op, std::string* error) {
  const Action action = Decide(op, error);
  if (action == Action::kKill) Kill(error);
  return action == Action::kGo;
}

std::unique_ptr<FileWriter> FailingFiles::Open(const std::string& path, OpenMode mode,
                                               int64_t* length, std::string* error) {
  if (!Step(FileOp::kOpen, error)) return nullptr;
  auto inner = inner_.Open(path, mode, length, error);
  if (!inner) return nullptr;
  return std::make_unique<Writer>(this, std::move(inner));
}

bool FailingFiles::Rename(const std::string& from, const std::string& to, std::string* error) {
  return Step(FileOp::kRename, error) && inner_.Rename(from, to, error);
}

bool FailingFiles::SyncFiles(const std::vector<std::string>& paths, std::string* error) {
  return Step(FileOp::kSyncFiles, error) && inner_.SyncFiles(paths, error);
}

bool FailingFiles::WriteThroughFiles(const std::vector<std::string>& paths,
                                     std::string* error) {
  return Step(FileOp::kSyncFiles, error) && inner_.WriteThroughFiles(paths, error);
}

bool FailingFiles::SyncDir(const std::string& dir, std::string* error) {
  return Step(FileOp::kSyncDir, error) && inner_.SyncDir(dir, error);
}

bool FailingFiles::DropPrefix(const std::string& path, int64_t offset, std::string* error) {
  return Step(FileOp::kWrite, error) && inner_.DropPrefix(path, offset, error);
}

bool FailingFiles::Remove(const std::string& path, std::string* error) {
  return Step(FileOp::kRemove, error) && inner_.Remove(path, error);
}

bool FailingFiles::CreateDirectories(const std::string& dir, std::string* error) {
  if (dead()) {
    if (error) *error = "killed";
    return false;
  }
  return inner_.CreateDirectories(dir, error);
}

}  // namespace orv::host
