#pragma once
// The JSON part of one configuration reply. Plain values; main thread.

#include <memory>
#include <string>

#include "engine/updater/diff_file_list.h"

namespace orv {

class MobileJsonTable {
 public:
  int status = 0;
  int zip_mode = 0;
  std::shared_ptr<DiffFileList> diff_file_list;  // none: the reply held no list
  std::string remote_file_md5;
  int remote_file_size = 0;
  std::string remain_file_md5;
  int remain_file_size = 0;

  // Throws std::runtime_error for text that is not such a reply ("status", "zip_mode" and
  // "diff_file_list" must be present; integers come as numbers or numeric strings; a listed path
  // that would leave the data root refuses the whole reply).
  static MobileJsonTable Parse(const std::string& json);
};

}  // namespace orv
