#pragma once
// 64-bit bitwise operations for the Lua logic on signed integers written as decimal text. A text
// that is not a decimal integer in range gives no value; the binding turns that into a Lua error.
// Stateless.

#include <optional>
#include <string>
#include <string_view>

namespace orv {

class Bit {
 public:
  static std::optional<std::string> bnot(std::string_view num);
  static std::optional<std::string> band(std::string_view num_a, std::string_view num_b);
  static std::optional<std::string> bor(std::string_view num_a, std::string_view num_b);
  static std::optional<std::string> bxor(std::string_view num_a, std::string_view num_b);
  // Shift counts are 32-bit decimal integers taken modulo 64; rshift copies the sign bit.
  static std::optional<std::string> lshift(std::string_view num, std::string_view len);
  static std::optional<std::string> rshift(std::string_view num, std::string_view len);
};

}  // namespace orv
