#include "engine/updater/www_downloader2.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/client_info.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/string_util.h"
#include "engine/log/q_log.h"
#include "engine/resources/res_service.h"
#include "host/http/http_client.h"

namespace orv {
namespace fs = std::filesystem;
namespace {

std::string Errno() { return std::strerror(errno); }

// Body pieces of a large download: fewer, larger writes than libcurl's 16 KiB default.
constexpr std::size_t kLargeReceiveBuffer = 256u << 10;

// Feeds the first `length` bytes of the file to the digest (a resumed partial file's bytes).
bool HashPrefix(const std::string& path, int64_t length, CommonProxy::MD5Digest& digest,
                std::string* error) {
  if (length <= 0) return true;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = Errno();
    return false;
  }
  std::vector<char> buf(1 << 20);
  int64_t left = length;
  while (left > 0) {
    ssize_t n =
        ::read(fd, buf.data(), static_cast<std::size_t>(std::min<int64_t>(left, buf.size())));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = n < 0 ? Errno() : "partial file shorter than expected";
      ::close(fd);
      return false;
    }
    digest.Update(buf.data(), static_cast<std::size_t>(n));
    left -= n;
  }
  ::close(fd);
  return true;
}

// Feeds a digest on a thread of its own, so that hashing a large file overlaps its transfer and
// its writes instead of adding to them. Bytes go over in blocks; at most kMaxBlocks wait, so a
// slow hash holds the transfer back instead of filling memory. Without its thread it hashes on the
// caller's. Owner's thread only (the hashing thread only takes blocks).
class DigestThread {
 public:
  explicit DigestThread(CommonProxy::MD5Digest& digest)
      : digest_(digest), thread_([this] { Run(); }) {}
  // Drops the blocks not hashed yet (a transfer that failed or stopped).
  ~DigestThread() {
    {
      std::lock_guard<std::mutex> g(mutex_);
      blocks_.clear();
      done_ = true;
    }
    cv_.notify_all();
    thread_.Join();
  }
  DigestThread(const DigestThread&) = delete;
  DigestThread& operator=(const DigestThread&) = delete;

  void Update(const char* data, std::size_t n) {
    if (!thread_.started()) return digest_.Update(data, n);
    while (n > 0) {
      if (block_.capacity() < kBlock) block_.reserve(kBlock);
      const std::size_t take = std::min(n, kBlock - block_.size());
      block_.append(data, take);
      data += take;
      n -= take;
      if (block_.size() == kBlock) Hand();
    }
  }
  // Returns once every byte handed over is in the digest.
  void Finish() {
    if (!thread_.started()) return;
    if (!block_.empty()) Hand();
    {
      std::lock_guard<std::mutex> g(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.Join();
  }

 private:
  static constexpr std::size_t kBlock = 1u << 20;
  static constexpr std::size_t kMaxBlocks = 8;

  void Hand() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return blocks_.size() < kMaxBlocks; });
    blocks_.push_back(std::move(block_));
    block_ = std::string();
    lock.unlock();
    cv_.notify_all();
  }
  void Run() {
    for (;;) {
      std::string block;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [this] { return !blocks_.empty() || done_; });
        if (blocks_.empty()) return;
        block = std::move(blocks_.front());
        blocks_.pop_front();
      }
      cv_.notify_all();
      digest_.Update(block.data(), block.size());
    }
  }

  CommonProxy::MD5Digest& digest_;
  std::string block_;  // filling, owner's thread
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::string> blocks_;
  bool done_ = false;
  host::threads::Thread thread_;  // last: starts once everything it uses is made
};

// The time-out bounds the connection and every silence of the server, never the whole transfer:
// a large file on a slow link takes as long as it needs while its bytes keep coming.
host::http::Request DownloadRequest(const std::string& url) {
  ResService* svc = ResService::GetInstance(0);
  const int seconds = svc ? svc->ResDownloadTimeoutSecond() : CommonProxy::ResDownloadTimeoutSecond;
  host::http::Request req;
  req.url = url;
  req.connect_timeout_ms = seconds * 1000;
  req.stall_timeout_ms = seconds * 1000;
  return req;
}

}  // namespace

// --- WWWDownloader2 -----------------------------------------------------------------------------

WWWDownloader2::WWWDownloader2() : WWWDownloader2(Hooks{}) {}

WWWDownloader2::WWWDownloader2(Hooks hooks)
    : hooks_(std::move(hooks)), committer_([this] { CommitLoop(); }) {}

WWWDownloader2::~WWWDownloader2() {
  _threadStartFlag.store(false);
  stop_.Stop();
  WakeWorkers(true);
  pool_.JoinAll();
  // Files already fetched are still put in place; their results go nowhere.
  {
    std::lock_guard<std::mutex> g(commit_mutex_);
    commit_stop_ = true;
  }
  commit_cv_.notify_all();
  committer_.Join();
}

void WWWDownloader2::WakeWorkers(bool all) {
  // Taken so that a worker between its look at the queue and its wait cannot miss the wake.
  { std::lock_guard<std::mutex> g(work_mutex_); }
  if (all) {
    work_cv_.notify_all();
  } else {
    work_cv_.notify_one();
  }
}

bool WWWDownloader2::WaitForFinished(int timeout_ms) {
  std::unique_lock<std::mutex> lock(finished_mutex_);
  return finished_cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                               [this] { return !ResponseQueue.Empty(); });
}

void WWWDownloader2::InstallAsResServiceDownloader() {
  ResService::SetDownloaderFactory([](DownloaderRole) -> std::unique_ptr<ResDownloader> {
    return std::make_unique<WWWDownloader2>();
  });
}

bool WWWDownloader2::IsAllowedUrl(const std::string& url) {
  std::string head = StringUtil::ToLower(url.substr(0, 8));
  return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

void WWWDownloader2::Start(int num) {
  host::http::SetMaxConnectionsPerHost(50);
  // A worker decides to end and leaves the count under the same lock: every worker counted here
  // sees the flag set and goes on.
  std::lock_guard<std::mutex> g(workers_mutex_);
  stop_.Reset();
  _threadStartFlag.store(true);
  pool_.Reap();
  // Workers still alive (a stop they have not noticed yet) count: they see the flag set again.
  int index = 0;
  for (int attempt = 0; attempt < num && threadTotalNumber_.load() < num; ++attempt) {
    threadTotalNumber_.fetch_add(1);
    const int worker = index++;
    if (!pool_.StartLongRunning([this, worker] { WorkerLoop(worker); })) {
      threadTotalNumber_.fetch_sub(1);
      QLog::LogError("WWWDownloader2 could not start worker {0}", worker);
    }
  }
  QLog::Log("key-path>>>>WWWDownloader2 Start With {0} Thread totalnum:{1}", num,
            threadTotalNumber_.load());
}

bool WWWDownloader2::HasRunningWorkers() const {
  return _threadStartFlag.load() && threadTotalNumber_.load() > 0;
}

int WWWDownloader2::StartRequestGetEx(const DownResInfo& request) {
  DownResInfoEx r(request);
  r.Id = GetRequestId();
  r.Url = ClientInfo::GetHTTPDownloadPath(r.Path, r.version, r.RetryTime > 0);
  const int id = r.Id;
  QLog::Log("[key-path]WWWDownloader2 Request Enqueue {0}", host::http::UrlForLog(r.Url));
  RequestQueue.Push(std::move(r));
  WakeWorkers(false);
  return id;
}

std::optional<DownResInfo> WWWDownloader2::TakeFinished() {
  auto r = ResponseQueue.TryPop();
  if (!r) return std::nullopt;
  return static_cast<DownResInfo&&>(std::move(*r));
}

void WWWDownloader2::SetThreadStartFlag(bool flag) {
  _threadStartFlag.store(flag);
  if (!flag) WakeWorkers(true);  // idle workers end now
}

void WWWDownloader2::OnDestroy() {
  QLog::Log("WWWDownloader2 OnDestroy");
  _threadStartFlag.store(false);
  // Transfers in progress end now, also one waiting for bytes; the workers' waits end too.
  stop_.Stop();
  WakeWorkers(true);
}

void WWWDownloader2::WorkerLoop(int index) {
  host::http::BlockingClient client;
  while (true) {
    if (!_threadStartFlag.load()) {
      std::lock_guard<std::mutex> g(workers_mutex_);
      if (!_threadStartFlag.load()) {
        threadTotalNumber_.fetch_sub(1);
        return;
      }
    }
    busy_.fetch_add(1);
    auto request = RequestQueue.TryPop();
    if (!request) {
      if (busy_.fetch_sub(1) == 1) commit_cv_.notify_all();  // the group need not wait for us
      std::unique_lock<std::mutex> lock(work_mutex_);
      work_cv_.wait(lock, [this] { return !RequestQueue.Empty() || !_threadStartFlag.load(); });
      continue;
    }
    request->ThreadId = index;
    Run(*request, client);
    if (busy_.fetch_sub(1) == 1) commit_cv_.notify_all();
  }
}

void WWWDownloader2::Run(DownResInfoEx& r, host::http::BlockingClient& client) {
  // Nothing escapes a worker: every request taken produces exactly one result.
  try {
    if (r.size > sizeAllowResumeDownload) {
      RunResume(r, client);
    } else {
      RunInMemory(r, client);
    }
  } catch (const std::exception& e) {
    QLog::LogError("http request Exception {0} error {1} stacktrace[{2}]", r.Path, e.what(), "");
    r.Error = e.what();
    r.Result = DownloadResult::FAILED;
    r.Buffer.clear();
    Respond(std::move(r));
  }
}

bool WWWDownloader2::Record(const DownResInfoEx& r, int32_t version, const std::string& md5) {
  if (hooks_.update_res) return hooks_.update_res(r.Path, version, md5);
  ResService* svc = ResService::GetInstance(0);
  return svc && svc->UpdateRes(r.Path, version, md5);
}

void WWWDownloader2::Respond(DownResInfoEx r) {
  QLog::Log("WWWDownloader2 Response Enqueue url: {0} ThreadId:{1}", r.Path, r.ThreadId);
  ResponseQueue.Push(std::move(r));
  {
    std::lock_guard<std::mutex> g(finished_mutex_);
    progress_.fetch_add(1);
  }
  finished_cv_.notify_all();
}

bool WWWDownloader2::RecordGroup(const std::vector<ResService::FileRecord>& records) {
  if (records.empty()) return true;
  if (hooks_.update_rows) return hooks_.update_rows(records);
  if (hooks_.update_res) {
    bool ok = true;
    for (const auto& r : records) ok = hooks_.update_res(r.path, r.version, r.md5) && ok;
    return ok;
  }
  ResService* svc = ResService::GetInstance(0);
  return svc && svc->UpdateResRows(records);
}

void WWWDownloader2::Stage(Staged staged) {
  staged_count_.fetch_add(1);
  {
    std::lock_guard<std::mutex> g(commit_mutex_);
    staged_.push_back(std::move(staged));
  }
  commit_cv_.notify_all();
  {
    std::lock_guard<std::mutex> g(finished_mutex_);
    progress_.fetch_add(1);
  }
  finished_cv_.notify_all();
}

void WWWDownloader2::WaitForProgress(uint64_t seen, int timeout_ms) {
  std::unique_lock<std::mutex> lock(finished_mutex_);
  finished_cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                        [&] { return progress_.load() != seen; });
}

void WWWDownloader2::CommitLoop() {
  std::unique_lock<std::mutex> lock(commit_mutex_);
  for (;;) {
    commit_cv_.wait(lock, [this] { return !staged_.empty() || commit_stop_; });
    if (staged_.empty()) return;
    // The group stays open while workers are busy (their files join it), up to its size or time.
    const auto close_at =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kCommitWindowMs);
    commit_cv_.wait_until(lock, close_at, [this] {
      return commit_stop_ || staged_.size() >= static_cast<std::size_t>(kCommitGroupFiles) ||
             busy_.load() == 0;
    });
    std::vector<Staged> group = std::move(staged_);
    staged_.clear();
    lock.unlock();
    CommitGroup(group);
    lock.lock();
  }
}

void WWWDownloader2::CommitGroup(std::vector<Staged>& group) {
  host::Files& fsys = files();
  std::string error;
  auto fail_all_from = [&](std::size_t from, const std::string& msg) {
    for (std::size_t i = from; i < group.size(); ++i) {
      DownResInfoEx& r = group[i].request;
      QLog::LogError("write to file failed path[{0}] dstPath[{1}]", r.Path, r.OutputPath);
      fsys.Remove(group[i].temp);
      r.Result = DownloadResult::FAILED;
      r.Error = msg;
      r.Buffer.clear();
      Respond(std::move(r));
      staged_count_.fetch_sub(1);
    }
  };
  // 1. The bytes of every file through to the device, all at once; the directory flush below is
  // the one device flush of the group and comes after them.
  {
    std::vector<std::string> temps;
    temps.reserve(group.size());
    for (const Staged& s : group) temps.push_back(s.temp);
    if (!fsys.WriteThroughFiles(temps, &error)) return fail_all_from(0, error);
  }
  // 2. A file that replaces a recorded one: that row goes first, on the disk before the rename,
  // so no row ever names bytes it does not describe (the next run fetches such a file again).
  {
    std::vector<std::string> replaced;
    for (const Staged& s : group) {
      if (s.request.FileType == FileType::NormalFile) replaced.push_back(s.request.Path);
    }
    bool forgotten = true;
    if (!replaced.empty()) {
      if (hooks_.forget_rows) {
        forgotten = hooks_.forget_rows(replaced);
      } else if (!hooks_.update_rows && !hooks_.update_res) {
        ResService* svc = ResService::GetInstance(0);
        forgotten = svc && svc->ForgetRows(replaced);
      }
    }
    if (!forgotten) return fail_all_from(0, "database write failed");
  }
  // 3. Each under its name; 4. the renames on the disk, one flush per directory.
  std::vector<bool> placed(group.size(), false);
  std::vector<std::string> dirs;
  for (std::size_t i = 0; i < group.size(); ++i) {
    std::string rename_error;
    if (!fsys.Rename(group[i].temp, group[i].request.OutputPath, &rename_error)) {
      QLog::LogError("write to file failed path[{0}] dstPath[{1}]", group[i].request.Path,
                     group[i].request.OutputPath);
      fsys.Remove(group[i].temp);
      group[i].request.Error = rename_error;
      continue;
    }
    placed[i] = true;
    std::string dir = fs::path(group[i].request.OutputPath).parent_path().string();
    if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(std::move(dir));
  }
  bool dirs_ok = true;
  for (const std::string& dir : dirs) dirs_ok = fsys.SyncDir(dir, &error) && dirs_ok;
  // 5. The rows, in one commit, only for files now on the disk under their names.
  std::vector<ResService::FileRecord> records;
  if (dirs_ok) {
    for (std::size_t i = 0; i < group.size(); ++i) {
      const DownResInfoEx& r = group[i].request;
      if (placed[i] && r.FileType == FileType::NormalFile) {
        records.push_back({r.Path, r.version, group[i].md5});
      }
    }
  }
  const bool recorded = dirs_ok && RecordGroup(records);
  // 6. The results, one by one, in the order the files were done.
  for (std::size_t i = 0; i < group.size(); ++i) {
    DownResInfoEx& r = group[i].request;
    if (!placed[i] || !dirs_ok || !recorded) {
      if (placed[i] && !dirs_ok) {
        QLog::LogError("write to file failed path[{0}] dstPath[{1}]", r.Path, r.OutputPath);
      } else if (placed[i]) {
        QLog::LogError("record of downloaded file failed path[{0}] version[{1}]", r.Path,
                       r.version);
      }
      r.Result = DownloadResult::FAILED;
      r.Error = !placed[i] ? r.Error : !dirs_ok ? error : "database write failed";
      r.Buffer.clear();
      Respond(std::move(r));
      staged_count_.fetch_sub(1);
      continue;
    }
    AddProgress(r.size);
    AddFetched(r.size);
    r.Result = DownloadResult::SUCCESS;
    Respond(std::move(r));
    staged_count_.fetch_sub(1);
  }
}

void WWWDownloader2::RunInMemory(DownResInfoEx& r, host::http::BlockingClient& client) {
  auto fail = [&](DownloadResult result, std::string error) {
    r.Result = result;
    r.Error = std::move(error);
    r.Buffer.clear();
    Respond(std::move(r));
  };
  if (!IsAllowedUrl(r.Url)) {
    QLog::LogWarning("[KeyPath Error] Web Request is FileWebRequest Error: {0}", r.Url);
    return fail(DownloadResult::FAILED, "scheme refused");
  }
  if (r.OutputPath.empty()) return fail(DownloadResult::FAILED, "no output path");

  host::http::Request req = DownloadRequest(r.Url);
  req.stop = &stop_;
  // The body lands in the request's buffer, which carries it to the callbacks: no second copy.
  std::vector<uint8_t>& body = r.Buffer;
  body.clear();
  if (r.size > 0) body.reserve(static_cast<std::size_t>(r.size));
  req.on_body = [&](const char* data, std::size_t n) {
    body.insert(body.end(), reinterpret_cast<const uint8_t*>(data),
                reinterpret_cast<const uint8_t*>(data) + n);
    AddSpeed(n);
    return true;
  };
  host::http::Response resp = client.Perform(req);
  if (resp.stopped) {
    QLog::Log("http request stopped {0}", r.Path);
    return fail(DownloadResult::FAILED, "download stopped");
  }
  if (resp.network_error() || resp.http_error()) {
    std::string msg =
        resp.network_error() ? resp.error : "HTTP status " + std::to_string(resp.status);
    QLog::LogError("http request WebException {0} error {1}", r.Path, msg);
    return fail(DownloadResult::FAILED, msg);
  }

  const std::string md5 = CommonProxy::MD5Buffer(
      std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
  if (r.check_md5 && !StringUtil::EqualsIgnoreCase(md5, r.md5)) {
    QLog::LogError(
        "[KeyPath]md5 error    path[{0}]   need_to_public_md5[{1}] really_download_md5[{2}]",
        r.Path, r.md5, md5);
    return fail(DownloadResult::MD5_NOT_MATCH, "md5 mismatch");
  }
  r.size = static_cast<int32_t>(body.size());
  // The bytes go to the temporary file now; the commit thread puts them in place with the group.
  std::string error;
  const std::string temp = r.OutputPath + ".tmp";
  auto out = files().Open(temp, host::Files::OpenMode::kNew, nullptr, &error);
  // Close starts the write-back; the commit thread waits for the whole group's at once.
  if (!out || !out->Write(body.data(), body.size(), &error) || !out->Close(&error)) {
    out.reset();
    files().Remove(temp);
    QLog::LogError("write to file failed path[{0}] dstPath[{1}]", r.Path, r.OutputPath);
    return fail(DownloadResult::FAILED, error);
  }
  out.reset();
  Stage(Staged{std::move(r), temp, md5});
}

int64_t WWWDownloader2::ResumableBytes(host::Files& fsys, const std::string& outputPath,
                                       int32_t version, int64_t size) {
  if (size <= sizeAllowResumeDownload || outputPath.empty()) return 0;
  const std::string part = outputPath + ".part";
  auto side_text = fsys.ReadText(outputPath + ".version");
  if (!side_text || StringUtil::Trim(*side_text) != std::to_string(version)) return 0;
  if (!fsys.Exists(part)) return 0;
  std::error_code ec;
  const auto length = std::filesystem::file_size(part, ec);
  if (ec) return 0;
  return std::min<int64_t>(static_cast<int64_t>(length), size);
}

void WWWDownloader2::RunResume(DownResInfoEx& r, host::http::BlockingClient& client) {
  const std::string part = r.OutputPath + ".part";
  const std::string side = r.OutputPath + ".version";
  const std::string version_text = std::to_string(r.version);
  std::string error;
  auto fail = [&](bool transport, std::string msg) {
    if (transport) {
      QLog::LogError("BreakPoint:http request WebException {0} error {1}", r.Path, msg);
    } else {
      QLog::LogError("BreakPoint:http request Exception path[{0}] error[{1}] stacktrace[{2}]",
                     r.Path, msg, "");
    }
    r.Error = std::move(msg);
    r.Result = DownloadResult::FAILED;
    Respond(std::move(r));
  };
  if (r.OutputPath.empty()) return fail(false, "no output path");
  if (!IsAllowedUrl(r.Url)) {
    QLog::LogWarning("[KeyPath Error] Web Request is FileWebRequest Error: {0}", r.Url);
    return fail(false, "scheme refused");
  }

  host::Files& fsys = files();
  auto side_text = fsys.ReadText(side);
  const bool resume =
      fsys.Exists(part) && side_text && StringUtil::Trim(*side_text) == version_text;
  if (!resume) {
    fsys.Remove(part);
    auto w = fsys.Open(side, host::Files::OpenMode::kNew, nullptr, &error);
    if (!w || !w->Write(version_text.data(), version_text.size(), &error) || !w->Close(&error)) {
      return fail(false, error);
    }
  }

  int64_t length = 0;
  auto out = fsys.Open(part, host::Files::OpenMode::kAppend, &length, &error);
  if (!out) return fail(false, error);
  AddProgress(length);
  // The digest follows the bytes as they are written, so the file is never read back whole. A
  // continuation also keeps the digest of the body alone, for a server that ignores the range.
  CommonProxy::MD5Digest digest;
  CommonProxy::MD5Digest body_digest;
  std::string hash_error;
  const bool hashed_prefix = HashPrefix(part, length, digest, &hash_error);
  bool restarted = false;  // the reply held the whole file

  if (static_cast<int64_t>(r.size) - length >= 1) {
    host::http::Request req = DownloadRequest(r.Url);
    req.decode_content = false;  // byte ranges address the stored bytes
    req.stop = &stop_;
    req.receive_buffer_bytes = kLargeReceiveBuffer;
    if (length > 0) req.headers.emplace_back("Range", "bytes=" + std::to_string(length) + "-");
    bool stopped = false;
    std::string write_error;
    int64_t written = length;
    DigestThread hasher(digest);
    req.on_body = [&](const char* data, std::size_t n) {
      if (!_threadStartFlag.load()) {
        stopped = true;
        return false;
      }
      if (!out->Write(data, n, &write_error)) return false;
      hasher.Update(data, n);
      if (length > 0) body_digest.Update(data, n);
      written += static_cast<int64_t>(n);
      AddSpeed(n);
      AddProgress(static_cast<int64_t>(n));
      AddFetched(static_cast<int64_t>(n));
      if (hooks_.on_piece) hooks_.on_piece(written);
      return true;
    };
    host::http::Response resp = client.Perform(req);
    if (write_error.empty() && !resp.network_error() && !resp.http_error()) hasher.Finish();
    if (stopped || resp.stopped) {
      out->Close(&error);
      return fail(false, "download stopped");  // the partial file and its side file stay
    }
    if (!write_error.empty()) return fail(false, write_error);
    if (resp.network_error() || resp.http_error()) {
      return fail(true,
                  resp.network_error() ? resp.error : "HTTP status " + std::to_string(resp.status));
    }
    if (length > 0 && resp.status != 206) {
      // The whole body came after the bytes already held: it alone is the file.
      QLog::Log("BreakPoint: range ignored (status {0}), restart from 0  path[{1}]", resp.status,
                r.Path);
      if (!out->WriteThrough(&error) || !out->Close(&error)) return fail(false, error);
      out.reset();
      fsys.Remove(side);  // a kill during the move leaves no continuable partial file
      if (!fsys.DropPrefix(part, length, &error)) return fail(false, error);
      AddProgress(-length);
      AddFetched(-length);  // the body counted in full is the file: the prefix was never part of it
      restarted = true;
    }
  }
  if (out && (!out->WriteThrough(&error) || !out->Close(&error))) return fail(false, error);
  out.reset();

  if (!hashed_prefix && !restarted) {
    QLog::LogError("md5file() fail, error:{0} ({1})", hash_error, part);
  }
  const std::string md5 = restarted       ? body_digest.HexDigest()
                          : hashed_prefix ? digest.HexDigest()
                                          : std::string();
  if (md5.empty() || (r.check_md5 && !StringUtil::EqualsIgnoreCase(md5, r.md5))) {
    QLog::LogError("[KeyPath]md5 error    path[{0}]   remote_md5[{1}] local_md5[{2}]", r.Path,
                   StringUtil::ToLower(r.md5), md5);
    // The live file and its row stay as they were; the bad partial file goes.
    fsys.Remove(part);
    fsys.Remove(side);
    r.Result = DownloadResult::MD5_NOT_MATCH;
    r.Error = "md5 mismatch";
    Respond(std::move(r));
    return;
  }
  if (!fsys.Rename(part, r.OutputPath, &error)) {
    // Part and side file stay: the next request finds the part complete and renames again.
    return fail(false, error);
  }
  fsys.Remove(side);
  // The rename reaches the disk before the row that declares the file current.
  if (!fsys.SyncDir(std::filesystem::path(r.OutputPath).parent_path().string(), &error)) {
    return fail(false, error);
  }
  if (!Record(r, r.version, md5)) {
    QLog::LogError("record of downloaded file failed path[{0}] version[{1}]", r.Path, r.version);
    return fail(false, "database write failed");
  }
  r.Result = DownloadResult::SUCCESS;
  Respond(std::move(r));
}

}  // namespace orv
