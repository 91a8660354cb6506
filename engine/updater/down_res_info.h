#pragma once
// Records shared by the download bookkeeping, the download queue of the resource store and the
// downloaders: one file of a list (DataInfo), one request of the queue (DownResInfo), its result
// and its kind. Plain values; a request crosses threads only by copy through the downloaders'
// locked queues.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orv {

enum class DownloadResult : int {
  UNHANDLE = 0,
  SUCCESS = 1,
  FAILED = 2,
  TIME_OUT = 3,
  MD5_NOT_MATCH = 4
};

enum class FileType : int { NormalFile = 0, ZipFile = 1 };

const char* DownloadResultName(DownloadResult r);

struct DataInfo {
  int32_t priority = 0;
  std::string md5;
  int32_t version = 0;
  int32_t size = 0;
};

struct DownResInfo;

// Called on the main thread with the finished request. Two callbacks with the same non-null
// identity count as one (a path queues each caller's callback once); a callback without identity
// is always added.
class DownloadFileCompleteCallback {
 public:
  DownloadFileCompleteCallback() = default;
  template <typename F, typename = std::enable_if_t<std::is_invocable_v<F&, const DownResInfo&>>>
  DownloadFileCompleteCallback(F fn, const void* identity = nullptr)
      : fn_(std::move(fn)), identity_(identity) {}

  explicit operator bool() const { return static_cast<bool>(fn_); }
  void operator()(const DownResInfo& request) const { fn_(request); }
  const void* identity() const { return identity_; }
  bool SameAs(const DownloadFileCompleteCallback& other) const {
    return identity_ != nullptr && identity_ == other.identity_;
  }

 private:
  std::function<void(const DownResInfo&)> fn_;
  const void* identity_ = nullptr;
};

struct DownResInfo : DataInfo {
  std::string Path;  // normalised resource path
  int32_t RetryTime = 0;
  DownloadFileCompleteCallback Callback;
  DownloadResult Result = DownloadResult::UNHANDLE;
  std::vector<uint8_t> Buffer;
  std::string OutputPath;  // full path of the file to write
  orv::FileType FileType = orv::FileType::NormalFile;
};

inline const char* DownloadResultName(DownloadResult r) {
  switch (r) {
    case DownloadResult::UNHANDLE:
      return "UNHANDLE";
    case DownloadResult::SUCCESS:
      return "SUCCESS";
    case DownloadResult::FAILED:
      return "FAILED";
    case DownloadResult::TIME_OUT:
      return "TIME_OUT";
    case DownloadResult::MD5_NOT_MATCH:
      return "MD5_NOT_MATCH";
  }
  return "UNKNOWN";
}

}  // namespace orv
