#pragma once
// What the fuzz entry points share.

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/log/host_log.h"

namespace orv::fuzz {

// Silences the host's console once, then hands the bytes after the first to `even` or `odd` as
// text, by the first byte's parity; an empty input reaches neither.
template <typename Even, typename Odd>
int TextByFirstByte(const uint8_t* data, size_t size, Even even, Odd odd) {
  static const bool quiet = [] {
    host::HostLog::SetConsoleEnabled(false);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    even(text);
  } else {
    odd(text);
  }
  return 0;
}

}  // namespace orv::fuzz
