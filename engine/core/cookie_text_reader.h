#pragma once
// Reads the assignment text of a cookie file as data, without compiling it: the lines the cookie
// writer makes (and peers make in the same format) are parsed one at a time and applied to the
// Lua global `Cookies` as running them would, so a table of any size reads back (a compiled chunk
// stops at 65536 constants and needs an instruction budget to be safe).
//
// A line is one of
//   Cookies = Cookies or {}
//   P = P or {}          P is `Cookies` followed by `[key]` (or `.name`) parts
//   P = value
// where a key or value is a quoted string (Lua escapes), a number (with an optional sign, and
// the division forms 0/0, 1/0, -1/0 the writer uses), true or false. Blank lines, surrounding
// blanks, a trailing ";" and a carriage return before the line feed are allowed.
//
// Main thread only; the Lua state is borrowed.

#include <string>
#include <string_view>

struct lua_State;

namespace orv {

class CookieTextReader {
 public:
  enum class Result {
    kApplied,      // every line was applied to `Cookies`
    kNotDataText,  // a line outside the format; nothing was applied
    kFailed,       // a line could not be applied (a part on its path is not a table); the lines
                   // before it stay applied, as a run of the text would leave them
  };

  // Checks the whole text first, then applies it line by line to the table in the global
  // `Cookies` of `L` through its metatable (the new-key check sees every new key). The stack is
  // left as it was. On anything but kApplied, *error says which line and why.
  static Result Apply(lua_State* L, std::string_view text, std::string* error);
};

}  // namespace orv
