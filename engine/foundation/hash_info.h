#pragma once
// The three table hashes (types 0, 1 and 2) of one path.

#include <cstdint>
#include <optional>
#include <string_view>

namespace orv {

class HashInfo {
 public:
  uint32_t hash1 = 0;
  uint32_t hash2 = 0;
  uint32_t hash3 = 0;

  // No value when the path holds a character the hash refuses (logged by the hash).
  static std::optional<HashInfo> GetPathHashInfo(std::string_view path);
};

}  // namespace orv
