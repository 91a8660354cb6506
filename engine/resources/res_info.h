#pragma once
// One entry of the package list or the remote list: bytes, resource version and hexadecimal MD5.

#include <cstdint>
#include <string>

namespace orv {

struct ResInfo {
  int32_t size = 0;
  int32_t version = 0;
  std::string md5;
};

}  // namespace orv
