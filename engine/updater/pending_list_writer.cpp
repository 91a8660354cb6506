#include "engine/updater/pending_list_writer.h"

#include <memory>
#include <utility>

#include "engine/log/q_log.h"
#include "host/files/files.h"

namespace orv {

PendingListWriter::~PendingListWriter() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void PendingListWriter::Submit(std::string target, DiffFileList::Snapshot list, int32_t version) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    next_ = Job{std::move(target), std::move(list), version};
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  cv_.notify_all();
}

void PendingListWriter::Drain() {
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [this] { return !next_ && !busy_; });
}

std::optional<int32_t> PendingListWriter::TakeStored() {
  std::lock_guard<std::mutex> lock(mu_);
  return std::exchange(stored_, std::nullopt);
}

void PendingListWriter::Run() {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    cv_.wait(lock, [this] { return stop_ || next_; });
    if (!next_) return;  // stopping with nothing left to store
    Job job = std::move(*next_);
    next_.reset();
    busy_ = true;
    lock.unlock();
    const bool stored = Store(job);
    lock.lock();
    busy_ = false;
    if (stored) stored_ = job.version;
    cv_.notify_all();
  }
}

bool PendingListWriter::Store(const Job& job) {
  // Waits for no disk: a power cut may keep an older list, or a torn one, which the next start
  // takes for broken; the configuration state then uses the difference list, and fetches again
  // any file a list dropped whose row is not there.
  const std::string temp = job.target + ".tmp";
  const std::string text = job.list.ToJsonText();
  host::Files& files = host::Files::Current();
  std::string error;
  std::unique_ptr<host::FileWriter> out = files.Open(temp, host::Files::OpenMode::kNew, nullptr, &error);
  const bool stored =
      out && out->Write(text, &error) && out->Close(&error) && files.Rename(temp, job.target, &error);
  out.reset();
  if (!stored) {
    files.Remove(temp);
    QLog::LogError("DownloadManager could not store the pending list {0}: {1}", job.target, error);
  }
  return stored;
}

}  // namespace orv
