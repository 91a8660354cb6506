/*
 * Reduces the standard library's string hash to an int by XORing its halves.
 */
#include "engine/foundation/hash_util.h"

#include <functional>

namespace orv {

int HashUtil::TextHash(std::string_view text) {
  const size_t h = std::hash<std::string_view>{}(text);
  return static_cast<int>(static_cast<uint32_t>(h) ^ static_cast<uint32_t>(h >> 32));
}

}  // namespace orv
