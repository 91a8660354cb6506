/*
 * Blends two UTF-8 texts by whole code points, so a character of several bytes is never split.
 */
#include "host/tween/value_tweener.h"

#include <vector>

namespace orv::host::tween::value_ops {
namespace {

// Byte offsets of each UTF-8 code point's start, plus the end.
std::vector<size_t> CodePointStarts(const std::string& s) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  starts.push_back(s.size());
  return starts;
}

}  // namespace

std::string MixText(const std::string& from, const std::string& to, float f) {
  // These exits also cover easing that overshoots: a fraction outside 0 to 1 would index past the
  // tables below.
  if (f <= 0) return from;
  if (f >= 1) return to;
  const std::vector<size_t> to_starts = CodePointStarts(to);
  const std::vector<size_t> from_starts = CodePointStarts(from);
  const size_t to_count = to_starts.size() - 1;
  const size_t from_count = from_starts.size() - 1;
  // From "abcd" to "xy" at 0.5, n is 1 and the result is "x" plus "bcd".
  const size_t n = static_cast<size_t>(std::lround(static_cast<double>(to_count) * f));
  std::string out = to.substr(0, to_starts[n]);
  if (n < from_count) out += from.substr(from_starts[n]);
  return out;
}

}  // namespace orv::host::tween::value_ops
