/*
 * Turns the stored value into plain text by visiting the variant; an unset argument gives an empty
 * string.
 */
#include "engine/log/log_arg.h"

#include <charconv>

namespace orv {

std::string LogArg::ToString() const {
  struct Visitor {
    bool single;
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(int64_t n) const { return std::to_string(n); }
    std::string operator()(uint64_t n) const { return std::to_string(n); }
    std::string operator()(double d) const {
      char buf[64];
      // Narrowing back to float first keeps 0.1f as "0.1" instead of "0.10000000149011612". The
      // shortest form of either type fits easily in 64 characters.
      auto r = single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(d))
                      : std::to_chars(buf, buf + sizeof buf, d);
      return std::string(buf, r.ptr);
    }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(Visitor{single_}, value_);
}

}  // namespace orv
