/*
 * Registers the text-based bit operations with Lua as static functions of Bit. Each wrapper runs
 * one operation and passes its optional result through Checked, which unwraps it or throws.
 */
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/foundation/bit.h"
#include "host/lua/lua.h"

namespace orv {
namespace {

// A refused text becomes a Lua error for the calling script (the thunk converts the throw).
std::string Checked(std::optional<std::string> result, const char* what) {
  // The message starts with the operation's name, as in "band: not a decimal integer in range",
  // but does not tell which operand was refused.
  if (!result) throw std::invalid_argument(std::string(what) + ": not a decimal integer in range");
  return std::move(*result);
}

std::string BNot(std::string_view num) { return Checked(Bit::bnot(num), "bnot"); }
std::string BAnd(std::string_view a, std::string_view b) {
  return Checked(Bit::band(a, b), "band");
}
std::string BOr(std::string_view a, std::string_view b) { return Checked(Bit::bor(a, b), "bor"); }
std::string BXor(std::string_view a, std::string_view b) {
  return Checked(Bit::bxor(a, b), "bxor");
}
std::string LShift(std::string_view num, std::string_view len) {
  return Checked(Bit::lshift(num, len), "lshift");
}
std::string RShift(std::string_view num, std::string_view len) {
  return Checked(Bit::rshift(num, len), "rshift");
}

}  // namespace

void BindBit(host::lua::Binder& b) {
  // The wrappers are bound instead of Bit's own functions, so a script gets a plain string or an
  // error, never an optional.
  b.Class<Bit>("Bit")
      .Static<&BNot>("bnot")
      .Static<&BAnd>("band")
      .Static<&BOr>("bor")
      .Static<&BXor>("bxor")
      .Static<&LShift>("lshift")
      .Static<&RShift>("rshift");
}

}  // namespace orv
