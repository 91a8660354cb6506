#pragma once
// One request of the download queue: a DataInfo plus the path, the retries made, the per-file
// callback, the result, the bytes of an in-memory download, the full output path and the kind.
// Plain values; a request crosses threads only by copy through the downloaders' locked queues.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/resources/data_info.h"
#include "engine/resources/download_result.h"
#include "engine/resources/file_type.h"

namespace orv {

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

}  // namespace orv
