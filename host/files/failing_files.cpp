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
    return owner_->Step(FileOp::kWrite, error) && inner_->Write(data, size, error);
  }
  bool Sync(std::string* error) override {
    return owner_->Step(FileOp::kSync, error) && inner_->Sync(error);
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

bool FailingFiles::Step(FileOp op, std::string* error) {
  std::lock_guard<std::mutex> g(m_);
  ++counts_[static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(op)))];
  bool fail = dead_;
  if (!fail && n_ > 0 && Has(kinds_, op) && ++seen_ == n_) {
    // Ends the process before the operation: nothing after it reaches the disk.
    if (effect_ == Effect::kCrash) std::_Exit(kCrashExitCode);
    fail = true;
    dead_ = effect_ == Effect::kDie;
  }
  if (fail && error) *error = dead_ ? "killed" : "injected failure";
  return !fail;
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
