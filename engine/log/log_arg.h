#pragma once
// One argument of a composite-formatted log line ("{0}", "{1,-8}", "{2:F2}"): a number, a boolean
// or text, kept as a value so the formatter can apply alignment and number formats.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace orv {

class LogArg {
 public:
  using Value = std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string>;

  LogArg() = default;
  LogArg(bool b) : value_(b) {}
  LogArg(const char* s) : value_(std::string(s ? s : "")) {}
  LogArg(std::string s) : value_(std::move(s)) {}
  LogArg(std::string_view s) : value_(std::string(s)) {}
  template <typename N, std::enable_if_t<std::is_integral_v<N> && !std::is_same_v<N, bool>, int> = 0>
  // Built in place as the widened type: assigning over a default-built variant trips GCC 12's
  // "may be used uninitialized" through the string alternative.
  LogArg(N n)
      : value_(std::in_place_type<std::conditional_t<std::is_signed_v<N>, int64_t, uint64_t>>,
               n) {}
  template <typename F, std::enable_if_t<std::is_floating_point_v<F>, int> = 0>
  LogArg(F f) : value_(static_cast<double>(f)), single_(std::is_same_v<F, float>) {}

  const Value& value() const { return value_; }
  // The plain text form: "True"/"False" for booleans, the shortest text that reads back as the
  // same number for floating point, at the precision of the argument's own type (a float
  // 1.606219f prints "1.606219", not the digits of its double widening).
  std::string ToString() const;

 private:
  Value value_;
  bool single_ = false;
};

using LogArgs = std::vector<LogArg>;

template <typename... A>
LogArgs MakeLogArgs(A&&... args) {
  // Built by emplacing rather than from an initializer list: copying variants out of a list
  // trips a false "may be used uninitialized" warning in GCC 12.
  LogArgs out;
  out.reserve(sizeof...(A));
  (out.emplace_back(std::forward<A>(args)), ...);
  return out;
}

}  // namespace orv
