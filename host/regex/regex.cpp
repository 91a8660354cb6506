/*
 * Wraps PCRE2 behind compiled patterns and matches given as byte offsets. Compile builds a Regex
 * that owns the PCRE2 code and remembers its capture count; FindAll walks a subject and copies
 * each result out as offsets. RegexMatch holds no text, so Group must be given the same subject
 * that was searched.
 */
#include "host/regex/regex.h"

#include <pcre2.h>

namespace orv::host {

struct Regex::Code {
  pcre2_code* code = nullptr;
  ~Code() { pcre2_code_free(code); }
};

// Group n is groups[n - 1], as the whole match is not stored there, so 0 gives an empty view. The
// view points into the text of `subject` and must not outlive it.
std::string_view RegexMatch::Group(std::string_view subject, size_t n) const {
  if (n == 0 || n > groups.size()) return {};
  const auto& [s, len] = groups[n - 1];
  if (s == npos || s > subject.size()) return {};
  return subject.substr(s, len);
}

Regex::Regex(std::unique_ptr<Code> code, size_t group_count)
    : code_(std::move(code)), group_count_(group_count) {}

// Defaulted here, not in the header, because destroying code_ needs the complete Code type.
Regex::~Regex() = default;

std::unique_ptr<Regex> Regex::Compile(std::string_view pattern, std::string* error) {
  pcre2_compile_context* ctx = pcre2_compile_context_create(nullptr);
  if (ctx == nullptr) {
    if (error) *error = "out of memory";
    return nullptr;
  }
  pcre2_set_newline(ctx, PCRE2_NEWLINE_LF);
  int err = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF, &err, &offset, ctx);
  pcre2_compile_context_free(ctx);
  if (code == nullptr) {
    if (error) {
      PCRE2_UCHAR buf[256];
      pcre2_get_error_message(err, buf, sizeof buf);
      *error =
          std::string(reinterpret_cast<const char*>(buf)) + " at offset " + std::to_string(offset);
    }
    return nullptr;
  }
  uint32_t groups = 0;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
  auto owned = std::make_unique<Code>();
  owned->code = code;
  return std::unique_ptr<Regex>(new Regex(std::move(owned), groups));
}

std::vector<RegexMatch> Regex::FindAll(std::string_view subject) const {
  std::vector<RegexMatch> out;
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(code_->code, nullptr);
  if (md == nullptr) return out;
  const auto* s = reinterpret_cast<PCRE2_SPTR>(subject.data());
  size_t at = 0;
  uint32_t options = 0;
  while (at <= subject.size()) {
    const int rc = pcre2_match(code_->code, s, subject.size(), at, options, md, nullptr);
    if (rc < 0) break;  // no further match, or the text is not valid UTF-8
    // After the first search the text is known to be valid.
    options = PCRE2_NO_UTF_CHECK;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    RegexMatch m;
    m.start = ov[0];
    m.length = ov[1] - ov[0];
    m.groups.reserve(group_count_);
    for (size_t g = 1; g <= group_count_; ++g) {
      // rc is one more than the highest group that matched. For "(a)|(b)" on "a" it is 2, so group
      // 2 is past it; on "b" it is 3 and group 1 is within range but unset.
      if (static_cast<int>(g) < rc && ov[2 * g] != PCRE2_UNSET) {
        m.groups.emplace_back(ov[2 * g], ov[2 * g + 1] - ov[2 * g]);
      } else {
        m.groups.emplace_back(RegexMatch::npos, 0);
      }
    }
    out.push_back(std::move(m));
    at = ov[1];
    if (ov[1] == ov[0]) {
      // An empty match: step over one whole character.
      if (at >= subject.size()) break;
      // For "x*" on "éa" the empty match at 0 moves to 1, then past the continuation byte to 2.
      ++at;
      while (at < subject.size() && (static_cast<unsigned char>(subject[at]) & 0xC0) == 0x80) ++at;
    }
  }
  pcre2_match_data_free(md);
  return out;
}

}  // namespace orv::host
