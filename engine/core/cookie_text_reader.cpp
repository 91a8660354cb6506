/*
 * Turns cookie text into table writes in two passes over the same lines. The first pass only
 * parses, and one line outside the format ends the work before Lua is touched. The second parses
 * each line again into a Statement and hands it to ApplyStatement, which runs under lua_cpcall so
 * that a Lua error comes back as a status. LineParser knows nothing of Lua, and the Statement is
 * the only thing passed between the two halves.
 */
#include "engine/core/cookie_text_reader.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <lua.hpp>

#include "engine/core/cookie_handler.h"

namespace orv {
namespace {

// A key or a constant; `kind` tells which of the other fields counts. Equality serves the check
// that both sides of `P = P or {}` name the same table.
struct Value {
  enum class Kind { kString, kNumber, kBoolean };
  Kind kind = Kind::kNumber;
  std::string s;
  double n = 0;
  bool b = false;

  bool operator==(const Value& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
      case Kind::kString:
        return s == o.s;
      case Kind::kNumber:
        // NaN differs from itself, so without the second test a line with the key `[0/0]` on both
        // sides would be refused as naming two tables.
        return n == o.n || (n != n && o.n != o.n);
      case Kind::kBoolean:
        return b == o.b;
    }
    return false;
  }
};

// One line: the keys below `Cookies` and what is set there.
struct Statement {
  // Empty for `Cookies` itself; `Cookies["a"][1] = true` gives the string "a" and then the number
  // 1.
  std::vector<Value> path;
  bool make_table = false;  // `P = P or {}`
  Value value;
};

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }
int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class LineParser {
 public:
  explicit LineParser(std::string_view line) : s_(line) {}

  // False with the reason when the line is outside the format; *blank for an empty line.
  bool Parse(Statement* st, bool* blank, std::string* why) {
    SkipBlanks();
    *blank = AtEnd();
    if (*blank) return true;
    if (!ParsePath(&st->path, why)) return false;
    SkipBlanks();
    if (!Eat('=')) return Fail(why, "'=' expected");
    SkipBlanks();
    // `true` and `false` also start like identifiers, so the whole word decides. Word() consumes
    // nothing, which leaves the cursor where ParsePath or ParseConstant needs it.
    if (IsIdentStart(Peek()) && Word() == "Cookies") {
      std::vector<Value> same;
      if (!ParsePath(&same, why)) return false;
      // A Statement holds one path only, so a line that would make two names share a table can't
      // be expressed and is refused.
      if (!(same == st->path)) return Fail(why, "the two sides name different tables");
      SkipBlanks();
      if (Word() != "or") return Fail(why, "'or {}' expected");
      pos_ += 2;
      SkipBlanks();
      if (!Eat('{')) return Fail(why, "'{}' expected");
      SkipBlanks();
      if (!Eat('}')) return Fail(why, "'{}' expected");
      st->make_table = true;
    } else {
      // A constant needs a last key to be stored under; ApplyStatement relies on this and treats
      // an empty path as the `or {}` form.
      if (st->path.empty()) return Fail(why, "only a table can be assigned to Cookies");
      if (!ParseConstant(&st->value, why)) return false;
    }
    SkipBlanks();
    Eat(';');
    SkipBlanks();
    Eat('\r');
    if (!AtEnd()) return Fail(why, "unexpected text after the assignment");
    return true;
  }

 private:
  bool AtEnd() const { return pos_ >= s_.size(); }
  // The zero returned at the end matches no character the parser looks for, so callers can peek
  // without a bounds check.
  char Peek() const { return AtEnd() ? '\0' : s_[pos_]; }
  bool Eat(char c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }
  void SkipBlanks() {
    while (Peek() == ' ' || Peek() == '\t') ++pos_;
  }
  // The identifier at the cursor, not consumed.
  std::string_view Word() const {
    // The result is empty when the cursor isn't at a letter or underscore, so comparing it with a
    // keyword simply fails there.
    size_t end = pos_;
    if (end < s_.size() && IsIdentStart(s_[end])) {
      while (end < s_.size() && IsIdentChar(s_[end])) ++end;
    }
    return s_.substr(pos_, end - pos_);
  }
  static bool Fail(std::string* why, const char* what) {
    *why = what;
    return false;
  }

  bool ParsePath(std::vector<Value>* path, std::string* why) {
    if (Word() != "Cookies") return Fail(why, "an assignment below Cookies expected");
    pos_ += 7;
    for (;;) {
      // Blanks may stand before `[` or `.`, but only the next character shows whether the path
      // goes on. When it doesn't, the cursor returns to the end of the last part.
      const size_t mark = pos_;
      SkipBlanks();
      if (Eat('[')) {
        SkipBlanks();
        Value key;
        if (!ParseConstant(&key, why)) return false;
        SkipBlanks();
        if (!Eat(']')) return Fail(why, "']' expected");
        path->push_back(std::move(key));
      } else if (Eat('.')) {
        SkipBlanks();
        std::string_view name = Word();
        if (name.empty()) return Fail(why, "a name expected after '.'");
        pos_ += name.size();
        path->push_back(Value{.kind = Value::Kind::kString, .s = std::string(name)});
      } else {
        pos_ = mark;
        return true;
      }
    }
  }

  bool ParseConstant(Value* v, std::string* why) {
    const char c = Peek();
    if (c == '"' || c == '\'') {
      v->kind = Value::Kind::kString;
      return ParseString(&v->s, why);
    }
    if (IsIdentStart(c)) {
      std::string_view w = Word();
      if (w != "true" && w != "false") return Fail(why, "a string, number or boolean expected");
      pos_ += w.size();
      v->kind = Value::Kind::kBoolean;
      v->b = w == "true";
      return true;
    }
    v->kind = Value::Kind::kNumber;
    // The sign is applied after the division: `-1/0` is read as 1/0, infinity, and then negated,
    // which equals Lua's (-1)/0.
    const bool negative = Eat('-');
    double a = 0;
    if (!ParseUnsigned(&a)) return Fail(why, "a string, number or boolean expected");
    if (Eat('/')) {
      double b = 0;
      if (!ParseUnsigned(&b)) return Fail(why, "a number expected after '/'");
      a /= b;
    }
    v->n = negative ? -a : a;
    return true;
  }

  // A Lua numeral: decimal with fraction and exponent, or hexadecimal.
  bool ParseUnsigned(double* out) {
    const size_t start = pos_;
    if (!IsDigit(Peek()) && Peek() != '.') return false;
    // The base only decides which letter lets a sign into the token. In `1e-5` the minus follows
    // an exponent mark and is kept; in `0x1e-5` the e is a digit, so the token ends before the
    // minus and Parse refuses the rest.
    bool hex = s_.substr(pos_, 2) == "0x" || s_.substr(pos_, 2) == "0X";
    while (!AtEnd()) {
      const char c = s_[pos_];
      const char prev = pos_ > start ? s_[pos_ - 1] : '\0';
      const bool exponent_sign = (c == '+' || c == '-') && (hex ? (prev == 'p' || prev == 'P')
                                                                : (prev == 'e' || prev == 'E'));
      if (!IsIdentChar(c) && c != '.' && !exponent_sign) break;
      ++pos_;
    }
    // strtod needs a terminated string, which a view into the text isn't. It must also consume the
    // whole token: for `12ab` it stops at the a, and the numeral is refused.
    const std::string token(s_.substr(start, pos_ - start));
    char* end = nullptr;
    *out = std::strtod(token.c_str(), &end);
    return end == token.c_str() + token.size();
  }

  bool ParseString(std::string* out, std::string* why) {
    // The caller has already seen the quote here, so the index is in range. The same character
    // must close the string; the other kind of quote is ordinary content.
    const char quote = s_[pos_++];
    for (;;) {
      if (AtEnd()) return Fail(why, "unfinished string");
      const char c = s_[pos_++];
      if (c == quote) return true;
      if (c == '\r') return Fail(why, "unfinished string");
      if (c != '\\') {
        out->push_back(c);
        continue;
      }
      if (AtEnd()) return Fail(why, "unfinished string");
      const char e = s_[pos_++];
      switch (e) {
        case 'n':
          out->push_back('\n');
          break;
        case 'r':
          out->push_back('\r');
          break;
        case 't':
          out->push_back('\t');
          break;
        case 'a':
          out->push_back('\a');
          break;
        case 'b':
          out->push_back('\b');
          break;
        case 'f':
          out->push_back('\f');
          break;
        case 'v':
          out->push_back('\v');
          break;
        case '\\':
        case '"':
        case '\'':
          out->push_back(e);
          break;
        case 'x': {
          const int hi = HexDigit(Peek());
          // A valid first digit proves that pos_ is inside the line, so only the second needs a
          // bounds check. `\x41` gives 4 * 16 + 1 = 65.
          const int lo = hi < 0 ? -1 : HexDigit(pos_ + 1 < s_.size() ? s_[pos_ + 1] : '\0');
          if (lo < 0) return Fail(why, "invalid escape sequence");
          pos_ += 2;
          out->push_back(static_cast<char>(hi * 16 + lo));
          break;
        }
        case 'z':
          SkipBlanks();
          break;
        default: {
          if (!IsDigit(e)) return Fail(why, "invalid escape sequence");
          int code = e - '0';
          // One digit is already taken, so at most two more follow: `\0651` is byte 65 and then
          // the character 1. Three digits can reach 999, hence the check for a byte below.
          for (int i = 0; i < 2 && IsDigit(Peek()); ++i) code = code * 10 + (s_[pos_++] - '0');
          if (code > 255) return Fail(why, "escape sequence too large");
          out->push_back(static_cast<char>(code));
        }
      }
    }
  }

  std::string_view s_;
  size_t pos_ = 0;
};

// Adds exactly one stack slot. The string length is passed explicitly, so zero bytes inside a key
// or value are kept.
void PushValue(lua_State* L, const Value& v) {
  switch (v.kind) {
    case Value::Kind::kString:
      lua_pushlstring(L, v.s.data(), v.s.size());
      break;
    case Value::Kind::kNumber:
      lua_pushnumber(L, v.n);
      break;
    case Value::Kind::kBoolean:
      lua_pushboolean(L, v.b);
      break;
  }
}

// Carries the statement in and the outcome out through lua_cpcall's single pointer. A path that
// meets a non-table is reported by the flag, not by a Lua error.
struct ApplyJob {
  const Statement* st;
  bool not_a_table = false;
};

// Runs protected (lua_cpcall): a metamethod may raise. Holds no C++ object of its own.
int ApplyStatement(lua_State* L) {
  auto* job = static_cast<ApplyJob*>(lua_touserdata(L, 1));
  const Statement& st = *job->st;
  lua_getfield(L, LUA_GLOBALSINDEX, Define::COOKIE_VAR);
  // Stops before the last key, which is the one to be set: for the path "a", "b" the loop leaves
  // Cookies["a"] on top. Removing each parent keeps the stack use constant however deep the path
  // is.
  for (size_t i = 0; i + 1 < st.path.size(); ++i) {
    if (!lua_istable(L, -1)) break;
    PushValue(L, st.path[i]);
    lua_gettable(L, -2);
    lua_remove(L, -2);
  }
  if (!lua_istable(L, -1)) {
    job->not_a_table = true;
    return 0;
  }
  if (st.path.empty()) return 0;  // `Cookies = Cookies or {}` with Cookies in place
  PushValue(L, st.path.back());
  if (st.make_table) {
    // The lookup consumes the copy, leaving the original key in place for lua_settable.
    lua_pushvalue(L, -1);
    lua_gettable(L, -3);
    // As with Lua's `or`, whatever is true is kept, even a number or string; nil and false are
    // replaced by a new table.
    if (lua_toboolean(L, -1)) return 0;
    lua_pop(L, 1);
    lua_newtable(L);
  } else {
    PushValue(L, st.value);
  }
  lua_settable(L, -3);
  return 0;
}

// Calls `each(line_number, line)` for every line until it returns false.
template <typename F>
bool ForEachLine(std::string_view text, F&& each) {
  size_t at = 0;
  // `<=` also visits the empty piece after a final line feed, and gives an empty text one blank
  // line. Both parse as blank.
  for (int number = 1; at <= text.size(); ++number) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    if (!each(number, text.substr(at, end - at))) return false;
    at = end + 1;
  }
  return true;
}

}  // namespace

CookieTextReader::Result CookieTextReader::Apply(lua_State* L, std::string_view text,
                                                 std::string* error) {
  auto line_error = [&](int number, const std::string& why) {
    *error = "cookie text line " + std::to_string(number) + ": " + why;
  };
  // First the whole text, so a text outside the format changes nothing.
  const bool data = ForEachLine(text, [&](int number, std::string_view line) {
    Statement st;
    bool blank = false;
    std::string why;
    if (LineParser(line).Parse(&st, &blank, &why)) return true;
    line_error(number, why);
    return false;
  });
  if (!data) return Result::kNotDataText;

  const int top = lua_gettop(L);
  Result result = Result::kApplied;
  ForEachLine(text, [&](int number, std::string_view line) {
    Statement st;
    bool blank = false;
    std::string why;
    // The result can be ignored because the first pass accepted this same line. Parsing again
    // means only one Statement is held at a time, whatever the size of the text.
    LineParser(line).Parse(&st, &blank, &why);
    if (blank) return true;
    ApplyJob job{&st};
    if (lua_cpcall(L, &ApplyStatement, &job) != 0) {
      // Null when the raised value is neither a string nor a number. The message lives on the Lua
      // stack, so it is copied into *error before lua_settop drops it.
      const char* message = lua_tostring(L, -1);
      line_error(number, message ? message : "error");
      result = Result::kFailed;
    } else if (job.not_a_table) {
      line_error(number, "a part of the path is not a table");
      result = Result::kFailed;
    }
    lua_settop(L, top);
    return result == Result::kApplied;
  });
  return result;
}

}  // namespace orv
