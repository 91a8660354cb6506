#pragma once
// The Lua global table `MobileTable`, filled by the Lua part of the configuration reply. That
// text comes from outside, so it runs as text only (no precompiled chunks), interpreted under an
// instruction budget, in an environment that holds only `MobileTable` and copies of the safe
// standard functions (string, math, table, pairs, ipairs, tonumber, tostring, type); anything
// else (io, os, require, load*, ffi, debug, a global that is not there) fails the run like a parse
// error. Readers convert a missing key to 0 (integers) or none (strings). Main thread only.

#include <optional>
#include <string>

struct lua_State;

namespace orv {

class MobileTable {
 public:
  static constexpr const char* kName = "MobileTable";

  // Empties the global MobileTable (creating it when absent) and runs `text` against it. False
  // with the reason in *error when the text does not load, raises an error, runs out of its
  // budget or touches anything outside its environment.
  static bool Run(lua_State* L, const std::string& text, std::string* error);

  // MobileTable[key] converted: integers from numbers or numeric strings (0 otherwise), strings
  // from strings or numbers (none otherwise).
  static int GetInt(lua_State* L, const std::string& key);
  static std::optional<std::string> GetString(lua_State* L, const std::string& key);
};

}  // namespace orv
