#pragma once
// The outcome of one download, and of a batch. The downloader reports time-outs as FAILED;
// TIME_OUT is accepted by every consumer but not produced.

namespace orv {

enum class DownloadResult : int {
  UNHANDLE = 0,
  SUCCESS = 1,
  FAILED = 2,
  TIME_OUT = 3,
  MD5_NOT_MATCH = 4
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
