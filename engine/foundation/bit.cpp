/*
 * Parses decimal text into integers, applies one bitwise operation and writes the result back as
 * signed decimal text. Apart from the right shift, the operations work on the unsigned form of the
 * bits, and an operand that fails to parse makes the whole result empty.
 */
#include "engine/foundation/bit.h"

#include <charconv>
#include <cstdint>

namespace orv {
namespace {

// Strips spaces and tabs only; a trailing newline stays and makes the parse fail.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

template <typename I>
std::optional<I> Parse(std::string_view text) {
  text = Trim(text);
  // from_chars accepts a leading minus but not a plus, so "+5" needs its sign removed.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  I v{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
  // from_chars stops at the first character that is not a digit, so the end check is what refuses
  // "12a"; the error code covers values out of range.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// The cast keeps the bit pattern, so 64 set bits come out as "-1".
std::string Signed(uint64_t v) { return std::to_string(static_cast<int64_t>(v)); }

}  // namespace

std::optional<std::string> Bit::bnot(std::string_view num) {
  auto x = Parse<int64_t>(num);
  if (!x) return std::nullopt;
  return Signed(~static_cast<uint64_t>(*x));
}

std::optional<std::string> Bit::band(std::string_view num_a, std::string_view num_b) {
  auto x = Parse<int64_t>(num_a);
  auto y = Parse<int64_t>(num_b);
  if (!x || !y) return std::nullopt;
  return Signed(static_cast<uint64_t>(*x) & static_cast<uint64_t>(*y));
}

std::optional<std::string> Bit::bor(std::string_view num_a, std::string_view num_b) {
  auto x = Parse<int64_t>(num_a);
  auto y = Parse<int64_t>(num_b);
  if (!x || !y) return std::nullopt;
  return Signed(static_cast<uint64_t>(*x) | static_cast<uint64_t>(*y));
}

std::optional<std::string> Bit::bxor(std::string_view num_a, std::string_view num_b) {
  auto x = Parse<int64_t>(num_a);
  auto y = Parse<int64_t>(num_b);
  if (!x || !y) return std::nullopt;
  return Signed(static_cast<uint64_t>(*x) ^ static_cast<uint64_t>(*y));
}

std::optional<std::string> Bit::lshift(std::string_view num, std::string_view len) {
  auto x = Parse<int64_t>(num);
  auto n = Parse<int32_t>(len);
  if (!x || !n) return std::nullopt;
  // Shifting by 64 or more is undefined in C++, hence the mask: a count of 64 shifts by 0 and -1
  // by 63.
  return Signed(static_cast<uint64_t>(*x) << (static_cast<uint32_t>(*n) & 63));
}

// The value stays signed here, so "-8" shifted by "1" gives "-4".
std::optional<std::string> Bit::rshift(std::string_view num, std::string_view len) {
  auto x = Parse<int64_t>(num);
  auto n = Parse<int32_t>(len);
  if (!x || !n) return std::nullopt;
  // Arithmetic shift: well defined for negative values since C++20.
  return std::to_string(*x >> (static_cast<uint32_t>(*n) & 63));
}

}  // namespace orv
