#pragma once
// The JSON part of one configuration reply, and the ordered file list the update flow hands to
// the download bookkeeping. Plain values; main thread.
//
// `UpdateFileList` has the shape of the bookkeeping's list (entries path -> DataInfo in the
// reply's order, total size in bytes, file type); the flow converts to the bookkeeping's own
// list type where it hands a batch over.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/updater/down_res_info.h"

namespace orv {

struct UpdateFileList {
  std::vector<std::pair<std::string, DataInfo>> list;
  int64_t size = 0;
  FileType file_type = FileType::NormalFile;

  const DataInfo* Find(const std::string& path) const;
  bool Contains(const std::string& path) const { return Find(path) != nullptr; }
  void Add(const std::string& path, const DataInfo& info);
  std::vector<std::string> Paths() const;
  // Parses {"list": {path: {priority, md5, version, size}}, "size": n, "file_type": t}; none
  // (with the reason in *error) for anything else. Paths that leave the data root are refused.
  static std::optional<UpdateFileList> Parse(const std::string& json, std::string* error);
  std::string ToJson() const;
};

class MobileJsonTable {
 public:
  int status = 0;
  int zip_mode = 0;
  std::shared_ptr<UpdateFileList> diff_file_list;  // none: the reply held no list
  std::string remote_file_md5;
  int remote_file_size = 0;
  std::string remain_file_md5;
  int remain_file_size = 0;

  // Throws std::runtime_error for text that is not such a reply ("status", "zip_mode" and
  // "diff_file_list" must be present; integers come as numbers or numeric strings).
  static MobileJsonTable Parse(const std::string& json);
};

}  // namespace orv
