/*
 * Hashes one path three ways through DataEncrypt and returns the results together, or nothing if
 * one is refused, so callers get no partial set.
 */
#include "engine/foundation/hash_info.h"

#include "engine/foundation/data_encrypt.h"

namespace orv {

std::optional<HashInfo> HashInfo::GetPathHashInfo(std::string_view path) {
  auto h1 = DataEncrypt::HashString(0, path);
  auto h2 = DataEncrypt::HashString(1, path);
  auto h3 = DataEncrypt::HashString(2, path);
  if (!h1 || !h2 || !h3) return std::nullopt;
  HashInfo info;
  info.hash1 = *h1;
  info.hash2 = *h2;
  info.hash3 = *h3;
  return info;
}

}  // namespace orv
