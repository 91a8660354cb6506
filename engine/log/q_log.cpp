/*
 * Takes lines from engine, Lua, debug and performance callers and fans them out to observers, the
 * console, the remote log, the alert handler and the log files. EngineLog and LuaLog run that
 * whole chain, while DebugLog and PerformanceLog hand their text to WriteLog, which applies the
 * file switch and the record level. OpenLog creates the agents that WriteLog prints through and
 * installs the Debugger delegates. The state sits in one LogState behind one recursive mutex, and
 * the on/off switches are atomics beside it.
 */
#include "engine/log/q_log.h"

#include <atomic>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include <execinfo.h>

#include "engine/log/debugger.h"
#include "engine/log/log_agent.h"
#include "engine/log/remote_log.h"

namespace orv {
namespace {

// Everything below is touched only under Lock(), which every public entry point takes first.
struct LogState {
  // Level names by number. Being non-empty also marks the log as opened: OpenLog returns early on
  // it, and Reset clears it.
  std::map<int, std::string> mErrorMap;
  std::string m_log_path;
  std::string m_game_log_path;
  std::FILE* stream = nullptr;
  bool opening_stream = false;  // a log call from inside the opening must not reopen
  // Indexed by the agent constants of QLog. A slot stays null until OpenLog or OpenPerformanceLog
  // fills it, and WriteLog skips null slots.
  std::unique_ptr<LogAgent> agents[4];
  std::map<int, QLog::Observer> observers;
  int next_observer = 1;
  QLog::RemoteHandler remote;
  std::string line;  // the shared line buffer, reused for every prefixed line
  // Starts at a value the clock does not give, so the first Stamp call formats the text.
  std::time_t stamp_second = -1;
  std::string stamp;  // "yyyy-MM-dd HH:mm:ss" of stamp_second
  // The hooks of the floors above (see the header).
  std::function<std::string()> folder;
  std::function<bool()> performance_log_on;
  QLog::AlertHandler alert;
};

// These switches are atomic because the setters, the getters and the early tests in WriteLogServer
// and LogDebugArgs use them without the lock.
std::atomic<bool> m_out_to_console{true};
std::atomic<bool> m_out_to_file{true};
std::atomic<bool> m_out_to_log_server{false};
std::atomic<bool> m_log_by_stream_write{false};
std::atomic<bool> m_log_by_agent{true};
std::atomic<int> m_record_level{5};
std::atomic<bool> m_debug_lines{false};

// Must be recursive: EngineLog holds it while WriteLog takes it again, and a failed format or a
// failed delete in OpenStream logs through EngineLog or LogError from inside a locked call.
std::recursive_mutex& Lock() {
  static auto* m = new std::recursive_mutex();  // alive for late worker-thread lines
  return *m;
}

LogState& St() {
  static auto* s = new LogState();
  return *s;
}

// Date and long time of now, formatted per line so lines after midnight carry their own day.
const std::string& Stamp() {
  LogState& s = St();
  std::time_t now = std::time(nullptr);
  // Formats only when the second has changed; other lines reuse the cached text. The reference
  // points into the shared state, so use it only while holding the lock.
  if (now != s.stamp_second) {
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    s.stamp = buf;
    s.stamp_second = now;
  }
  return s.stamp;
}

// Byte length of a UTF-8 character from its lead byte: 0xC3 >> 5 is 6, so 2 bytes; 0xE4 >> 4 is
// 14, so 3 bytes. A stray continuation byte or an invalid lead counts as 1, so loops stepping by
// the result always advance.
size_t CharLength(unsigned char c) {
  return c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
}

// Counts characters rather than bytes, so Format pads a two-byte letter as one column. A character
// cut off at the end still counts as one.
size_t CodePoints(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i += CharLength(static_cast<unsigned char>(s[i]))) ++n;
  return n;
}

std::string FixedPoint(double v, int decimals, bool group) {
  char buf[512];
  // The largest double has 309 digits before the point. With a sign, the point and the 99 decimals
  // a two-digit precision can ask for, that makes 410 characters, which fits the buffer.
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  if (!group) return s;
  size_t start = s[0] == '-' ? 1 : 0;
  size_t dot = s.find('.');
  size_t end = dot == std::string::npos ? s.size() : dot;
  std::string out = s.substr(0, start);
  // A comma follows a digit when a multiple of three digits remains before the point. In
  // -1234567.5 the digit 1 has 6 left and the digit 4 has 3 left, which gives -1,234,567.5.
  for (size_t i = start; i < end; ++i) {
    out += s[i];
    size_t left = end - i - 1;
    if (left > 0 && left % 3 == 0) out += ',';
  }
  out += s.substr(end);
  return out;
}

// One argument under a format string ("F2", "D4", "X", "N0", "0.00"); unknown formats give the
// plain text.
std::string FormatArg(const LogArg& arg, std::string_view fmt) {
  const LogArg::Value& v = arg.value();
  bool is_int = std::holds_alternative<int64_t>(v) || std::holds_alternative<uint64_t>(v);
  bool is_double = std::holds_alternative<double>(v);
  // Booleans, text and unset arguments ignore the format string.
  if (fmt.empty() || (!is_int && !is_double)) return arg.ToString();
  double d = is_double                            ? std::get<double>(v)
             : std::holds_alternative<int64_t>(v) ? static_cast<double>(std::get<int64_t>(v))
                                                  : static_cast<double>(std::get<uint64_t>(v));
  char kind = fmt[0];
  int precision = -1;
  if (fmt.size() > 1) {
    int p = 0;
    // A precision is at most two digits, so "F2" gives 2. "F123" leaves it at -1, is then not a
    // standard format, and ends as plain text.
    bool digits = fmt.size() <= 3;
    for (char c : fmt.substr(1)) {
      if (c < '0' || c > '9') digits = false;
      p = p * 10 + (c - '0');
    }
    if (digits) precision = p;
  }
  bool standard =
      std::isalpha(static_cast<unsigned char>(kind)) && (fmt.size() == 1 || precision >= 0);
  if (standard) {
    switch (kind) {
      case 'F':
      case 'f':
        return FixedPoint(d, precision < 0 ? 2 : precision, false);
      case 'N':
      case 'n':
        return FixedPoint(d, precision < 0 ? 2 : precision, true);
      case 'D':
      case 'd':
        if (is_int) {
          std::string s = arg.ToString();
          bool neg = s[0] == '-';
          // The sign is set aside so that zeros count against digits alone: -7 under "D4" becomes
          // "-0007".
          std::string digits = neg ? s.substr(1) : s;
          if (precision > 0 && digits.size() < static_cast<size_t>(precision)) {
            digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
          }
          return neg ? "-" + digits : digits;
        }
        return arg.ToString();
      case 'X':
      case 'x':
        if (is_int) {
          // Negative numbers print as 64-bit two's complement, because LogArg widens every signed
          // integer to int64: -1 gives sixteen F digits.
          uint64_t u = std::holds_alternative<int64_t>(v)
                           ? static_cast<uint64_t>(std::get<int64_t>(v))
                           : std::get<uint64_t>(v);
          char buf[32];
          std::snprintf(buf, sizeof buf, kind == 'X' ? "%0*" PRIX64 : "%0*" PRIx64,
                        precision < 0 ? 0 : precision, u);
          return buf;
        }
        return arg.ToString();
      default:
        return arg.ToString();
    }
  }
  // Custom patterns of the "0.00" / "#.##" kind: the count of places after the point.
  size_t dot = fmt.find('.');
  if (fmt.find_first_not_of("0#.,") == std::string_view::npos) {
    // For "0.00" the point is at 1 and the size is 4, so 4 - 1 - 1 = 2 places. A comma anywhere in
    // the pattern turns grouping on.
    int places = dot == std::string_view::npos ? 0 : static_cast<int>(fmt.size() - dot - 1);
    return FixedPoint(d, places, fmt.find(',') != std::string_view::npos);
  }
  return arg.ToString();
}

// Cuts text into pieces of at most `units` UTF-16 units, never inside a character.
template <typename F>
void ForEachPiece(std::string_view text, size_t units, F&& emit) {
  // start marks the current piece, i the next character and u the units used so far. With a limit
  // of 4, "ab", an emoji and "cd" weigh 1+1+2+1+1, so the first piece ends after the emoji and
  // "cd" forms the second. Empty text emits nothing.
  size_t start = 0, i = 0, u = 0;
  while (i < text.size()) {
    size_t len = CharLength(static_cast<unsigned char>(text[i]));
    // A character cut off at the end of the text is taken as it stands, so i never passes the end.
    if (i + len > text.size()) len = text.size() - i;
    // A four-byte character needs a surrogate pair in UTF-16, hence 2 units.
    size_t w = len == 4 ? 2 : 1;
    if (u + w > units) {
      emit(text.substr(start, i - start));
      start = i;
      u = 0;
    }
    u += w;
    i += len;
  }
  if (start < text.size()) emit(text.substr(start));
}

// Runs the observers in order of id with the lock held. An observer must not remove itself from
// inside the call, since that would erase the map entry this loop stands on.
void Notify(int level, std::string_view text) {
  for (auto& [id, fn] : St().observers) fn(level, text);
}

// Opens the direct log file for WriteLog, starting from an empty one by deleting what is there.
// False means no folder is known. True does not promise an open file, as fopen may have given
// null, so the caller tests the stream again.
bool OpenStream() {
  LogState& s = St();
  if (s.m_log_path.empty()) return false;
  s.opening_stream = true;
  std::string path = (std::filesystem::path(s.m_log_path) / QLog::m_log_name).string();
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  s.m_game_log_path = path;
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    std::filesystem::remove(path, ec);
    // Comes back into WriteLog before the stream exists; opening_stream is what stops that call
    // from opening the file again and recursing.
    if (ec) QLog::LogError(" delete file failed  {0} ", ec.message());
  }
  s.stream = std::fopen(path.c_str(), "ab");
  s.opening_stream = false;
  return true;
}

// The folder the logs live in, or empty: none is known, or the owner of the roots has none yet.
std::string LogFolder() {
  LogState& s = St();
  return s.folder ? s.folder() : std::string();
}

bool PerformanceLogOn() {
  LogState& s = St();
  return s.performance_log_on && s.performance_log_on();
}

// Shared tail of EngineLog and LuaLog: remote log, then alert, then file. The first two come
// before WriteLog and so do not depend on its record level or file switch.
void EngineLine(int level, std::string_view text, int agent) {
  QLog::WriteLogServer(level, text);
  if (level == 1 && St().alert) {
    // Called with the lock held, unlike in QLog::Alert.
    St().alert(agent == QLog::kLuaAgent ? QLog::kLuaAlertType : QLog::kEngineAlertType,
               std::string(text), true);
  }
  QLog::WriteLog(agent, level, text);
}

// Formats content with args; on failure logs the out-of-range warning and answers the content.
std::string FormatOrWarn(std::string_view content, const LogArgs& args) {
  // Without arguments the text is not parsed at all, so braces in it, even "{{", come out
  // unchanged.
  if (args.empty()) return std::string(content);
  std::string out, error;
  if (QLog::Format(content, args, &out, &error)) return out;
  // This nested call cannot fail in turn: its pattern has three places and gets three arguments,
  // and the faulty content is passed as an argument, not as a pattern.
  QLog::EngineLog(3, "越界  内容：{0}, 参数个数：{1} \n {2}",
                  MakeLogArgs(std::string(content), args.size(), error));
  return std::string(content);
}

}  // namespace

// Expands "{index,align:format}" in one pass from left to right; "{{" and "}}" give single braces.
// For example "{0,6:F2}" with 1.5 formats to "1.50" and gets two spaces in front. On failure it
// answers false with a message in error and leaves out partly filled, so callers should discard
// it. Both pointers must be non-null.
bool QLog::Format(std::string_view content, const LogArgs& args, std::string* out,
                  std::string* error) {
  out->clear();
  out->reserve(content.size() + 16 * args.size());
  const char* kBad = "Input string was not in a correct format.";
  size_t i = 0, n = content.size();
  while (i < n) {
    char c = content[i];
    if (c == '}') {
      if (i + 1 < n && content[i + 1] == '}') {
        *out += '}';
        i += 2;
        continue;
      }
      *error = kBad;
      return false;
    }
    if (c != '{') {
      *out += c;
      ++i;
      continue;
    }
    if (i + 1 < n && content[i + 1] == '{') {
      *out += '{';
      i += 2;
      continue;
    }
    ++i;
    auto skip = [&] {
      while (i < n && content[i] == ' ') ++i;
    };
    skip();
    size_t index = 0;
    bool any = false;
    while (i < n && content[i] >= '0' && content[i] <= '9') {
      index = index * 10 + static_cast<size_t>(content[i] - '0');
      // Keeps the index from overflowing. The digit that went over is left unread, so the check
      // for the closing brace below reports a format error.
      if (index > 1000000) break;
      any = true;
      ++i;
    }
    skip();
    if (!any) {
      *error = kBad;
      return false;
    }
    long align = 0;
    if (i < n && content[i] == ',') {
      ++i;
      skip();
      bool neg = i < n && content[i] == '-';
      if (neg) ++i;
      bool digits = false;
      while (i < n && content[i] >= '0' && content[i] <= '9') {
        align = align * 10 + (content[i] - '0');
        // The cap stops overflow on long digit runs and bounds the padding one argument can add.
        if (align > 100000) align = 100000;
        digits = true;
        ++i;
      }
      if (!digits) {
        *error = kBad;
        return false;
      }
      if (neg) align = -align;
      skip();
    }
    std::string_view fmt;
    if (i < n && content[i] == ':') {
      // The format runs to the first closing brace, so it cannot contain one itself.
      size_t close = content.find('}', i + 1);
      if (close == std::string_view::npos) {
        *error = kBad;
        return false;
      }
      fmt = content.substr(i + 1, close - i - 1);
      i = close;
    }
    if (i >= n || content[i] != '}') {
      *error = kBad;
      return false;
    }
    ++i;
    if (index >= args.size()) {
      *error =
          "Index (zero based) must be greater than or equal to zero and less than the size of the "
          "argument list.";
      return false;
    }
    std::string text = FormatArg(args[index], fmt);
    // A positive alignment pads on the left and a negative one on the right. Text already as wide
    // as the field is never cut.
    size_t width = static_cast<size_t>(align < 0 ? -align : align);
    size_t len = CodePoints(text);
    if (len < width && align > 0) out->append(width - len, ' ');
    *out += text;
    if (len < width && align < 0) out->append(width - len, ' ');
  }
  return true;
}

std::string QLog::LevelName(int level) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto it = St().mErrorMap.find(level);
  // Unknown levels read as "Info", and so does every level before OpenLog has filled the names.
  return it == St().mErrorMap.end() ? "Info" : it->second;
}

void QLog::EngineLog(int level, std::string_view content, const LogArgs& args) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  std::string text = FormatOrWarn(content, args);
  Notify(level, text);
  WriteConsole(level, content);
  EngineLine(level, text, kEngineAgent);
}

// Lua text arrives finished and is not run through Format, so braces in it are harmless.
void QLog::LuaLog(int level, std::string_view content) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Notify(level, content);
  WriteConsole(level, content);
  EngineLine(level, content, kLuaAgent);
}

void QLog::DebugLog(int level, std::string_view content, const LogArgs& args) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  std::string text;
  // Content containing "LuaLog" is not treated as a pattern: its arguments are appended with
  // spaces, so "LuaLog x" with 3 and true gives "LuaLog x 3 True".
  if (content.find("LuaLog") != std::string_view::npos) {
    text = std::string(content);
    for (const auto& a : args) {
      text += ' ';
      text += a.ToString();
    }
  } else {
    text = FormatOrWarn(content, args);
  }
  WriteLog(kDebugAgent, level, text);
}

void QLog::LogStackTrace() { EngineLog(5, "stack:\n{0}", MakeLogArgs(StackTrace())); }

// Never inlined: its own frame is the one left out.
[[gnu::noinline]] std::string QLog::StackTrace() {
  void* frames[64];
  int n = ::backtrace(frames, 64);
  return FrameLines(frames, n);
}

// Starts at 1 because frame 0 is StackTrace itself. backtrace_symbols answers one allocated block,
// so a single free releases all the names; if it answers null the result is empty.
std::string QLog::FrameLines(void* const* frames, int n) {
  char** symbols = ::backtrace_symbols(frames, n);
  std::string out;
  for (int i = 1; symbols && i < n; ++i) {
    out += symbols[i];
    out += '\n';
  }
  std::free(symbols);
  return out;
}

void QLog::LogDebugArgs(std::string_view content, const LogArgs& args) {
  // Tested before DebugLog, so with debug lines off there is no locking or formatting.
  if (m_debug_lines) DebugLog(5, content, args);
}

void QLog::PerformanceLog(int level, std::string_view content, const LogArgs& args) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  WriteLog(kPerformanceAgent, level, FormatOrWarn(content, args));
}

void QLog::WriteLog(int agent, int level, std::string_view content) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  LogState& s = St();
  // Higher numbers are less important: at the default of 5, level 6 is dropped while 0 to 5 pass.
  if (!m_out_to_file || level > m_record_level || content.empty()) return;
  bool stream = m_log_by_stream_write;
  if (stream) {
    // The stream opens lazily on the first line that needs it. A line logged during that opening
    // skips this step and finds the stream still null.
    if (s.stream == nullptr && !s.opening_stream) {
      if (!OpenStream()) return;
    }
    if (s.stream != nullptr) {
      // Engine and Lua lines get a time and level prefix here; debug and performance lines go out
      // bare, in the same file.
      if (agent == kEngineAgent || agent == kLuaAgent) {
        std::string& line = s.line;
        line.clear();
        line += '[';
        line += Stamp();
        line += "] Engine (";
        auto it = s.mErrorMap.find(level);
        line += it == s.mErrorMap.end() ? "Info" : it->second;
        line += "): ";
        line += content;
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), s.stream);
      } else {
        std::fwrite(content.data(), 1, content.size(), s.stream);
        std::fputc('\n', s.stream);
      }
      // Flushing each line hands it to the system at once, so it survives if the process dies
      // right after.
      std::fflush(s.stream);
    }
  }
  if (agent < 0 || agent > 3 || !s.agents[agent] || !m_log_by_agent) return;
  // In stream mode the direct writer owns "orvgame.log": the engine and Lua agents, which write
  // the same file, stay silent so no line is written twice.
  if (stream && (agent == kEngineAgent || agent == kLuaAgent)) return;
  LogAgent& a = *s.agents[agent];
  // Long text becomes several native prints of the same level, each within m_max_str_len UTF-16
  // units.
  ForEachPiece(content, m_max_str_len, [&](std::string_view piece) { a.print(level, piece); });
}

void QLog::WriteLogServer(int level, std::string_view content) {
  if (!m_out_to_log_server) return;
  std::lock_guard<std::recursive_mutex> g(Lock());
  // Levels 1 and 3 become types 0 and 2; the rest become 3.
  int type = level == 4 ? 3 : level == 3 ? 2 : level == 1 ? 0 : 3;
  // The remote log sender takes the line here (its own lock is taken after ours).
  if (St().remote) {
    St().remote(content, "", type);
  } else {
    RemoteLog::Instance().SendToServerLogHandler(content, "", type);
  }
}

void QLog::OpenLog(int record_level) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  LogState& s = St();
  // OpenStream and OpenPerformanceLog build their paths from this, so it has to be set before
  // either can open a file.
  s.m_log_path = LogFolder();
  // A second opening finds the level names in place and changes nothing else.
  if (!s.mErrorMap.empty()) return;
  s.mErrorMap = {{0, "Critical"}, {1, "Error"}, {2, "Maintance"}, {3, "Warn"},
                 {4, "Info"},     {5, "Debug"}, {6, "Count"}};
  // Installed before the folder check, so the lower layers can log even when no file can be
  // opened.
  Debugger::log = [](std::string_view t, const LogArgs& a) { EngineLog(4, t, a); };
  Debugger::logWarning = [](std::string_view t, const LogArgs& a) { EngineLog(3, t, a); };
  Debugger::logError = [](std::string_view t, const LogArgs& a) { EngineLog(1, t, a); };
  Debugger::luaLog = [](int level, std::string_view t) { LuaLog(level, t); };
  if (s.m_log_path.empty()) {
    // Without a writable root no file or agent is opened; lines still reach the observers, the
    // remote server and the alerts.
    EngineLog(1, "QLog.OpenLog: no writable root, the log files stay closed", {});
    return;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path main = fs::path(s.m_log_path) / m_log_name;
  fs::path last = fs::path(s.m_log_path) / m_last_log_name;
  // The copy has to come before the agents are created on the same path, so that it holds what the
  // file contained before this opening. Errors land in ec and are ignored: a missing copy does not
  // stop the log from opening.
  if (fs::exists(main, ec)) {
    fs::remove(last, ec);
    fs::copy_file(main, last, fs::copy_options::overwrite_existing, ec);
  }
  s.agents[kEngineAgent] = std::make_unique<LogAgent>(main.string(), "Engine");
  s.agents[kLuaAgent] = std::make_unique<LogAgent>(main.string(), "Lua");
  if (PerformanceLogOn()) {
    s.agents[kPerformanceAgent] = std::make_unique<LogAgent>(
        (fs::path(s.m_log_path) / m_performance_log_name).string(), "performance");
  }
  s.agents[kDebugAgent] =
      std::make_unique<LogAgent>((fs::path(s.m_log_path) / m_debug_log_name).string(), "DebugGame");
}

// Lets the performance log start after OpenLog ran with its switch off. If an agent is already in
// the slot, the new one is built before the old one is destroyed, so the agent count does not fall
// to zero in between.
void QLog::OpenPerformanceLog() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  LogState& s = St();
  if (!PerformanceLogOn() || s.m_log_path.empty()) return;
  s.agents[kPerformanceAgent] = std::make_unique<LogAgent>(
      (std::filesystem::path(s.m_log_path) / m_performance_log_name).string(), "performance");
}

// The level names stay in place, so a later OpenLog creates no agents again until Reset has run.
void QLog::QuitGame() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  for (auto& a : St().agents) a.reset();
  host::native::LogManager_Destroy();
}

// Ids start at 1 and count up, so a removed id is not handed out again. The observer must be
// callable, because Notify does not test it.
int QLog::AddObserver(Observer observer) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  int id = St().next_observer++;
  St().observers[id] = std::move(observer);
  return id;
}

void QLog::RemoveObserver(int id) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  St().observers.erase(id);
}

void QLog::SetOutToConsole(bool on) { m_out_to_console = on; }
void QLog::SetOutToFile(bool on) { m_out_to_file = on; }
void QLog::SetOutToLogServer(bool on) { m_out_to_log_server = on; }
void QLog::SetLogByStreamWrite(bool on) { m_log_by_stream_write = on; }
void QLog::SetLogByAgent(bool on) { m_log_by_agent = on; }
void QLog::SetRecordLevel(int level) { m_record_level = level; }
bool QLog::GetOutToConsole() { return m_out_to_console; }
bool QLog::GetOutToFile() { return m_out_to_file; }
bool QLog::GetOutToLogServer() { return m_out_to_log_server; }
bool QLog::GetLogByStreamWrite() { return m_log_by_stream_write; }
bool QLog::GetLogByAgent() { return m_log_by_agent; }
int QLog::GetRecordLevel() { return m_record_level; }
void QLog::SetDebugLinesOn(bool on) { m_debug_lines = on; }
bool QLog::GetDebugLinesOn() { return m_debug_lines; }

void QLog::SetFolderProvider(std::function<std::string()> provider) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  St().folder = std::move(provider);
}

void QLog::SetPerformanceLogSwitch(std::function<bool()> on) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  St().performance_log_on = std::move(on);
}

void QLog::SetAlertHandler(AlertHandler handler) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  St().alert = std::move(handler);
}

// Copies the handler under the lock and calls it after release, so a slow handler does not hold up
// other threads' log lines.
void QLog::Alert(const std::string& type, const std::string& content, bool upload) {
  AlertHandler alert;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    alert = St().alert;
  }
  if (alert) alert(type, content, upload);
}

std::string QLog::LogPath() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  return St().m_log_path;
}

void QLog::SetRemoteHandler(RemoteHandler handler) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  St().remote = std::move(handler);
}

// Closes the files and puts the switches back to their starting values; with the level names
// cleared, OpenLog can do a full opening again. Observers, the folder provider, the performance
// switch and the alert handler stay installed.
void QLog::Reset() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  LogState& s = St();
  if (s.stream) std::fclose(s.stream);
  s.stream = nullptr;
  for (auto& a : s.agents) a.reset();
  host::native::LogManager_Destroy();
  s.mErrorMap.clear();
  s.m_log_path.clear();
  s.m_game_log_path.clear();
  s.remote = nullptr;
  m_out_to_console = true;
  m_out_to_file = true;
  m_out_to_log_server = false;
  m_log_by_stream_write = false;
  m_log_by_agent = true;
  m_record_level = 5;
  m_debug_lines = false;
}

}  // namespace orv
