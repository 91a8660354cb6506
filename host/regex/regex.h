#pragma once
// A compiled regular expression over UTF-8 text: the one owner of PCRE2 (8-bit code units, UTF
// mode). A pattern is compiled once and matched any number of times. Matching is case-sensitive,
// "." stops at "\n" and "\d" is ASCII 0-9 (no Unicode properties). Offsets are in bytes of the
// subject.
//
// Ownership: not copyable; a compiled pattern is read-only after Compile, so one may be matched
// from any thread, but each FindAll makes its own match data.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv::host {

struct RegexMatch {
  size_t start = 0;
  size_t length = 0;
  // Capture groups 1..n as (start, length) in bytes; start is npos for a group that took no part.
  std::vector<std::pair<size_t, size_t>> groups;

  static constexpr size_t npos = static_cast<size_t>(-1);
  // The text of group `n` (1-based) in `subject`; empty for a group that took no part.
  std::string_view Group(std::string_view subject, size_t n) const;
};

class Regex {
 public:
  // Null, with PCRE2's message in `error` when given, for a pattern that does not compile.
  static std::unique_ptr<Regex> Compile(std::string_view pattern, std::string* error = nullptr);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  // Every match from left to right; each search starts where the previous match ended (an empty
  // match moves on by one character), so matches never overlap. Text that is not valid UTF-8
  // matches nothing.
  std::vector<RegexMatch> FindAll(std::string_view subject) const;
  size_t groupCount() const { return group_count_; }

 private:
  struct Code;
  explicit Regex(std::unique_ptr<Code> code, size_t group_count);
  std::unique_ptr<Code> code_;
  size_t group_count_ = 0;
};

}  // namespace orv::host
