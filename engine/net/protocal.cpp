/*
 * Packs and unpacks message bodies in two fixed buffers, guided by format text in which one letter
 * stands for one field. A message is written by WriteBegin, then field writers that move
 * g_cur_write_length, then Send; a received one is stored by PutReceivedBody and read by field
 * readers that move g_read_msg_length. Both sides exist in a stack form, which works on Lua values
 * directly, and an array form with Arg and Value. They share the byte helpers and bounds checks at
 * the top, and all state is static, so one message per direction is handled at a time.
 */
#include "engine/net/protocal.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <type_traits>

#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/net/n_net_manager.h"
#include "engine/net/net_manager.h"
#include "engine/resources/file_helper_ex.h"
#include "host/loop/time.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Logged by all four format functions when an `s` has no digits behind it.
constexpr const char* kSFormatError = "ERROR: pwrite_fmt param s has error format";

// The reusable text arrays of the stack-form readers, by size class.
std::array<uint8_t, 16> m_reader_byte16;
std::array<uint8_t, 32> m_reader_byte32;
std::array<uint8_t, 64> m_reader_byte64;
std::array<uint8_t, 128> m_reader_byte128;
std::array<uint8_t, 256> m_reader_byte256;
std::array<uint8_t, 512> m_reader_byte512;
std::array<uint8_t, 1024> m_reader_byte1024;
// Serves texts above 1024 bytes, and keeps its memory between calls.
std::vector<uint8_t>& LargeTextArray() {
  static std::vector<uint8_t> large;
  return large;
}

// The body length of the last received message (the receive path zeroes up to it).
int32_t g_read_body_length = 0;
// The number part of the last saved blob's name, so that names stay distinct within a frame.
int64_t g_last_blob_stamp = std::numeric_limits<int64_t>::min();

// The result 0 doubles as "not a number letter", which IsNumberLetter relies on; `s` and `F` fall
// there because their size is not fixed by the letter.
int WidthOf(char letter) {
  switch (letter) {
    case 'c':
    case 'C':
      return 1;
    case 'h':
    case 'H':
      return 2;
    case 'i':
    case 'I':
    case 'f':
      return 4;
    case 'l':
    case 'L':
    case 'd':
      return 8;
    default:
      return 0;
  }
}

bool IsNumberLetter(char letter) { return WidthOf(letter) != 0; }

[[noreturn]] void Overrun(const char* side, int64_t pos, int64_t width) {
  throw std::out_of_range(std::string("Protocal: ") + side + " of " + std::to_string(width) +
                          " bytes at offset " + std::to_string(pos) + " passes the " +
                          std::to_string(Protocal::kBufferSize) + "-byte buffer");
}

// Checks the room and returns the place, but leaves the cursor alone. Callers advance it after
// writing, so a field that does not fit throws with the cursor still at its start. The sum is done
// in 64 bits so that it cannot wrap before the comparison.
uint8_t* WriteAt(int64_t width) {
  const int64_t pos = Protocal::g_cur_write_length;
  if (pos < 0 || width < 0 || pos + width > Protocal::kBufferSize) Overrun("write", pos, width);
  return Protocal::g_write_msg.data() + pos;
}

// The limit is the whole buffer and not the length of the received body: fields behind a short
// body read the zeros that PutReceivedBody keeps there.
const uint8_t* ReadAt(int64_t width) {
  const int64_t pos = Protocal::g_read_msg_length;
  if (pos < 0 || width < 0 || pos + width > Protocal::kBufferSize) Overrun("read", pos, width);
  return Protocal::g_read_msg.data() + pos;
}

// Shifts make the wire order independent of the machine: 258 with width 4 becomes 02 01 00 00.
// Bits above the width are dropped, which FieldBits counts on for the short letters.
void PutLE(uint8_t* p, uint64_t v, int width) {
  for (int i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Does not extend the sign: FF FF gives 65535, and the cast to int16_t in TypedAt makes it -1.
uint64_t GetLE(const uint8_t* p, int width) {
  uint64_t v = 0;
  for (int i = 0; i < width; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

// Truncation toward zero with clamping to the type's bounds; NaN gives 0.
template <typename T>
T TruncClamp(double d) {
  // NaN must be caught first, because it fails both comparisons below and would reach a cast that
  // is undefined for it.
  if (std::isnan(d)) return 0;
  // For unsigned types the lowest value is 0, so -3.7 ends here as 0.
  if (d <= static_cast<double>(std::numeric_limits<T>::lowest())) {
    return std::numeric_limits<T>::lowest();
  }
  // max() of the 64-bit types is not exact as a double: compare against 2^bits instead.
  if (d >= std::ldexp(1.0, std::numeric_limits<T>::digits)) return std::numeric_limits<T>::max();
  // Only values that fit reach the cast: 2.9 gives 2 and -2.9 gives -2, while 3e9 as int32_t was
  // already clamped to 2147483647.
  return static_cast<T>(d);
}

// A double outside the float range must not be cast, as the result is undefined; 1e39 becomes
// infinity instead. NaN passes both tests and stays NaN.
float ToSingle(double d) {
  if (d > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (d < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

// Copies the bits rather than converting the value: 1.0f gives 0x3F800000, sent as 00 00 80 3F.
uint64_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

uint64_t DoubleBits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  return u;
}

// The raw bits of a stack-form or range-checked array-form number in the letter's field.
uint64_t FieldBits(char letter, double v) {
  // The one- and two-byte letters are clamped to 32 bits only, and WriteBits then keeps their low
  // bytes. In the stack form `c` with 300 (0x12C) thus writes 2C, which is 44, and `C` with -1
  // writes 255. WriteFmt rejects such values before they get here.
  switch (letter) {
    case 'c':
    case 'C':
    case 'h':
    case 'H':
    case 'i':
      return static_cast<uint32_t>(TruncClamp<int32_t>(v));
    case 'I':
      return TruncClamp<uint32_t>(v);
    case 'l':
      return static_cast<uint64_t>(TruncClamp<int64_t>(v));
    case 'L':
      return TruncClamp<uint64_t>(v);
    case 'f':
      return FloatBits(ToSingle(v));
    default:
      return DoubleBits(v);
  }
}

// Parses the digits of an "sN" field starting at fmt[*pos + 1]; leaves *pos on the last digit.
// None when the "s" is not followed by a digit.
std::optional<int64_t> TextWidth(std::string_view fmt, size_t* pos) {
  // With "s12i" and *pos at 0 the result is 12 and *pos ends at 2, so the caller's own increment
  // lands on the `i`.
  size_t p = *pos + 1;
  if (p >= fmt.size() || !std::isdigit(static_cast<unsigned char>(fmt[p]))) return std::nullopt;
  int64_t n = 0;
  for (; p < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[p])); ++p) {
    // The cap keeps a long run of digits from overflowing, and one more than the buffer size is
    // still too wide for WriteAt and ReadAt to accept.
    n = std::min<int64_t>(n * 10 + (fmt[p] - '0'), Protocal::kBufferSize + 1);
  }
  *pos = p - 1;
  return n;
}

// Copies a text into an N-byte field; false (nothing written) when it does not fit.
bool PutText(std::string_view text, int64_t n) {
  // A text of exactly n bytes is accepted and leaves no room for a closing zero; "abc" in an s8
  // field is followed by five zeros.
  if (static_cast<int64_t>(text.size()) > n) return false;
  uint8_t* p = WriteAt(n);
  std::memcpy(p, text.data(), text.size());
  std::memset(p + text.size(), 0, static_cast<size_t>(n) - text.size());
  Protocal::g_cur_write_length += static_cast<int32_t>(n);
  return true;
}

// The bytes of a file below the writable data directory; none when missing or refused.
std::optional<std::vector<uint8_t>> ReadWritableFile(std::string_view name) {
  const std::string path = Util::GetWritablePath(name);
  // An empty path is how Util::GetWritablePath reports a refused name.
  if (path.empty()) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

void PutBlob(const std::vector<uint8_t>& bytes) {
  const int64_t n = static_cast<int64_t>(bytes.size());
  // Room for the length and the content is checked together, so a file that is too big leaves not
  // even its length behind. SaveBlob reads the same layout: a 4-byte count, then the bytes.
  uint8_t* p = WriteAt(4 + n);
  PutLE(p, static_cast<uint32_t>(n), 4);
  if (n > 0) std::memcpy(p + 4, bytes.data(), bytes.size());
  Protocal::g_cur_write_length += static_cast<int32_t>(4 + n);
}

// Whether `path` is the writable data directory or below it.
bool InsideWritableRoot(const std::string& path) {
  // Compares path text without asking the file system, so it also works for a directory that does
  // not exist yet. With root /data/app, /data/app/x gives "x" and is inside, the root itself gives
  // "." and is inside, and /data/other gives "../other" and is not.
  const fs::path root = fs::path(Util::m_persistent_data_path()).lexically_normal();
  const fs::path p = fs::path(path).lexically_normal();
  if (root.empty() || !p.is_absolute()) return false;
  const fs::path rel = p.lexically_relative(root);
  return !rel.empty() && *rel.begin() != "..";
}

// The text becomes the ending of a file name in SaveBlob, so it must not be able to lead into
// another directory. An empty text is accepted.
bool SafeFormat(std::string_view format) {
  return format.find('/') == std::string_view::npos &&
         format.find('\\') == std::string_view::npos &&
         format.find('\0') == std::string_view::npos && format.find("..") == std::string_view::npos;
}

// Array-form number conversion: round half to even; text is parsed; booleans are 1 and 0.
double ArgNumber(const Protocal::Arg& a) {
  if (const double* d = std::get_if<double>(&a)) return *d;
  if (const bool* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
  if (const std::string* s = std::get_if<std::string>(&a)) {
    const char* begin = s->c_str();
    char* end = nullptr;
    double d = std::strtod(begin, &end);
    while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    // The whole text has to be a number apart from trailing space: "12 " gives 12, while "12x" and
    // an empty text throw.
    if (end == begin || (end && *end != '\0')) {
      throw std::invalid_argument("WriteFmt: \"" + *s + "\" is not a number");
    }
    return d;
  }
  return 0;
}

std::string ArgText(const Protocal::Arg& a) {
  if (const std::string* s = std::get_if<std::string>(&a)) return *s;
  if (const bool* b = std::get_if<bool>(&a)) return *b ? "True" : "False";
  if (const double* d = std::get_if<double>(&a)) {
    // std::to_string writes six decimals, so 12.5 arrives as "12.500000" and is trimmed to "12.5".
    // For 100 the trimming stops at the point, which keeps the zeros of "100" itself.
    std::string t = std::to_string(*d);
    t.erase(t.find_last_not_of('0') + 1);
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
  }
  return {};
}

// The range of an integer letter after rounding; false when the value is outside it.
bool InRange(char letter, double r, std::string* type) {
  // The upper bound is exclusive because 2^63 and 2^64 are exact as doubles, while the largest
  // 64-bit integers are not. `C` accepts 255 and refuses 256. NaN fails both comparisons and is
  // refused for every integer letter.
  double lo = 0, hi_exclusive = 0;
  switch (letter) {
    case 'c':
      lo = -128, hi_exclusive = 128, *type = "a signed 8-bit integer";
      break;
    case 'C':
      lo = 0, hi_exclusive = 256, *type = "an unsigned 8-bit integer";
      break;
    case 'h':
      lo = -32768, hi_exclusive = 32768, *type = "a signed 16-bit integer";
      break;
    case 'H':
      lo = 0, hi_exclusive = 65536, *type = "an unsigned 16-bit integer";
      break;
    case 'i':
      lo = -2147483648.0, hi_exclusive = 2147483648.0, *type = "a signed 32-bit integer";
      break;
    case 'I':
      lo = 0, hi_exclusive = 4294967296.0, *type = "an unsigned 32-bit integer";
      break;
    case 'l':
      lo = -std::ldexp(1.0, 63), hi_exclusive = std::ldexp(1.0, 63);
      *type = "a signed 64-bit integer";
      break;
    case 'L':
      lo = 0, hi_exclusive = std::ldexp(1.0, 64), *type = "an unsigned 64-bit integer";
      break;
    default:
      return true;
  }
  return r >= lo && r < hi_exclusive;
}

void WriteBits(char letter, uint64_t bits) {
  const int width = WidthOf(letter);
  PutLE(WriteAt(width), bits, width);
  Protocal::g_cur_write_length += width;
}

// The typed value of a number field whose bytes are at p (the array form).
Protocal::Value TypedAt(char letter, const uint8_t* p) {
  // The cast picks the sign as well as the variant alternative: byte FF is int8_t -1 for `c` and
  // uint8_t 255 for `C`. The readers that use std::get depend on the exact type per letter.
  const uint64_t raw = GetLE(p, WidthOf(letter));
  switch (letter) {
    case 'c':
      return static_cast<int8_t>(raw);
    case 'C':
      return static_cast<uint8_t>(raw);
    case 'h':
      return static_cast<int16_t>(raw);
    case 'H':
      return static_cast<uint16_t>(raw);
    case 'i':
      return static_cast<int32_t>(raw);
    case 'I':
      return static_cast<uint32_t>(raw);
    case 'l':
      return static_cast<int64_t>(raw);
    case 'L':
      return raw;
    case 'f': {
      float f;
      const uint32_t u = static_cast<uint32_t>(raw);
      std::memcpy(&f, &u, 4);
      return f;
    }
    default: {
      double d;
      std::memcpy(&d, &raw, 8);
      return d;
    }
  }
}

// Array-form field bytes pass through the scratch region of their width.
const uint8_t* ThroughScratch(int width) {
  const uint8_t* src = ReadAt(width);
  // Allow may enlarge the scratch memory and move it, so the data pointer is taken only
  // afterwards. The next field of the same width reuses the region, so the returned pointer must
  // be consumed before then.
  const int off = Protocal::BufferManager::Allow(width);
  uint8_t* dst = Protocal::BufferManager::ProBuffer().data() + off;
  std::memcpy(dst, src, static_cast<size_t>(width));
  Protocal::g_read_msg_length += width;
  return dst;
}

Protocal::Value ReadTyped(char letter) { return TypedAt(letter, ThroughScratch(WidthOf(letter))); }

// Makes room for one value before each push, as a long format can push more values than the slots
// Lua guarantees. The readers call it before they move the cursor.
void CheckStack(lua_State* L) {
  if (!lua_checkstack(L, 1)) throw std::runtime_error("Protocal.ReadFMT: Lua stack overflow");
}

}  // namespace

// ---- Scratch regions ---------------------------------------------------------------------------

int Protocal::BufferManager::Allow(int len) {
  // A length gets a region the first time it is asked for and the same one from then on. Starting
  // from cursor 0, requests for 4, 8 and 4 answer 0, 4 and 0, so repeated reads do not use up the
  // buffer.
  auto it = CursorMaps.find(len);
  if (it != CursorMaps.end()) return it->second;
  const int start = CurCursor;
  CurCursor += len;
  CursorMaps[len] = start;
  // Growing moves the bytes but not the offsets, so the starts already stored in CursorMaps stay
  // valid.
  if (CurCursor >= DefaultCapacity && Buffer.size() < static_cast<size_t>(MaxCapacity)) {
    Buffer.resize(MaxCapacity);
  }
  return start;
}

// ---- Write side ------------------------------------------------------------------------------

int32_t Protocal::WriteBegin(uint32_t msg_type) {
  // Clears just the part that the previous message used. The clamp keeps the memset within the
  // buffer should the cursor hold a value outside it.
  const int32_t used = std::clamp(g_cur_write_length, 0, kBufferSize);
  std::memset(g_write_msg.data(), 0, static_cast<size_t>(used));
  g_write_msg_type = msg_type;
  // FilterProtocol looks at this field, so it answers for the message being written until the next
  // body is received.
  g_read_msg_type = static_cast<int32_t>(msg_type);
  PutLE(g_write_msg.data(), msg_type, 4);
  // The fields start behind the type, which takes the first four bytes: type 701 is stored as BD
  // 02 00 00.
  g_cur_write_length = 4;
  return 0;
}

void Protocal::WriteNumber(char letter, double v) { WriteBits(letter, FieldBits(letter, v)); }

// The ten typed writers differ only in the letter they pass on, and all return 1. Numbers come in
// as doubles, so the clamping and cutting of FieldBits applies to them.
int32_t Protocal::WriteChar(double v) {
  WriteNumber('c', v);
  return 1;
}
int32_t Protocal::WriteUchar(double v) {
  WriteNumber('C', v);
  return 1;
}
int32_t Protocal::WriteShort(double v) {
  WriteNumber('h', v);
  return 1;
}
int32_t Protocal::WriteUshort(double v) {
  WriteNumber('H', v);
  return 1;
}
int32_t Protocal::WriteInt(double v) {
  WriteNumber('i', v);
  return 1;
}
int32_t Protocal::WriteUint(double v) {
  WriteNumber('I', v);
  return 1;
}
int32_t Protocal::WriteLong(double v) {
  WriteNumber('l', v);
  return 1;
}
int32_t Protocal::WriteUlong(double v) {
  WriteNumber('L', v);
  return 1;
}
int32_t Protocal::WriteFloat(double v) {
  WriteNumber('f', v);
  return 1;
}
int32_t Protocal::WriteDouble(double v) {
  WriteNumber('d', v);
  return 1;
}

int32_t Protocal::WriteString(std::string_view text, int32_t n) { return PutText(text, n) ? 1 : 0; }

int32_t Protocal::WriteFileHelp(std::string_view file_name) {
  // No name means no field at all, not even a length. A named file that is missing throws here,
  // unlike in the Lua form, which sends an empty blob.
  if (file_name.empty()) return 0;
  auto bytes = ReadWritableFile(file_name);
  if (!bytes) {
    throw std::runtime_error("Protocal.WriteFileHelp: file \"" + std::string(file_name) +
                             "\" not found");
  }
  PutBlob(*bytes);
  return 0;
}

// Stack slot 1 holds the format, so value number m_write_index sits at m_write_index + 2.
// lua_tonumber gives 0 for a value that cannot be converted.
int32_t Protocal::WriteChar(lua_State* L) { return WriteChar(lua_tonumber(L, m_write_index + 2)); }
int32_t Protocal::WriteUchar(lua_State* L) {
  return WriteUchar(lua_tonumber(L, m_write_index + 2));
}
int32_t Protocal::WriteShort(lua_State* L) {
  return WriteShort(lua_tonumber(L, m_write_index + 2));
}
int32_t Protocal::WriteUshort(lua_State* L) {
  return WriteUshort(lua_tonumber(L, m_write_index + 2));
}
int32_t Protocal::WriteInt(lua_State* L) { return WriteInt(lua_tonumber(L, m_write_index + 2)); }
int32_t Protocal::WriteUint(lua_State* L) { return WriteUint(lua_tonumber(L, m_write_index + 2)); }
int32_t Protocal::WriteLong(lua_State* L) { return WriteLong(lua_tonumber(L, m_write_index + 2)); }
int32_t Protocal::WriteUlong(lua_State* L) {
  return WriteUlong(lua_tonumber(L, m_write_index + 2));
}
int32_t Protocal::WriteFloat(lua_State* L) {
  return WriteFloat(lua_tonumber(L, m_write_index + 2));
}
int32_t Protocal::WriteDouble(lua_State* L) {
  return WriteDouble(lua_tonumber(L, m_write_index + 2));
}

int32_t Protocal::WriteString(lua_State* L, int32_t n) {
  const int idx = m_write_index + 2;
  const int type = lua_type(L, idx);
  // lua_tolstring returns null for other types, so nil, booleans and tables are refused here by
  // name. A number is accepted and is converted to text in its stack slot.
  if (type != LUA_TSTRING && type != LUA_TNUMBER) {
    throw std::runtime_error(std::string("Protocal.WriteFMT: text expected for s") +
                             std::to_string(n) + ", got " + luaL_typename(L, idx));
  }
  size_t len = 0;
  const char* s = lua_tolstring(L, idx, &len);
  return PutText(std::string_view(s, len), n) ? 1 : 0;
}

int32_t Protocal::WriteFileHelp(lua_State* L) {
  size_t len = 0;
  const char* s = lua_tolstring(L, m_write_index + 2, &len);
  if (s == nullptr || len == 0) return 0;
  auto bytes = ReadWritableFile(std::string_view(s, len));
  // A file that cannot be read becomes a blob of length 0, which keeps the field in place for the
  // receiver.
  PutBlob(bytes ? *bytes : std::vector<uint8_t>());
  return 0;
}

int32_t Protocal::WriteFMT(lua_State* L) {
  size_t len = 0;
  const char* s = lua_tolstring(L, 1, &len);
  if (s == nullptr) throw std::runtime_error("Protocal.WriteFMT: format text expected");
  const std::string_view fmt(s, len);
  const int values = lua_gettop(L) - 1;
  // The Lua writers find their value through this index, so it has to restart with every call.
  m_write_index = 0;
  size_t pos = 0;
  // Stops when the format or the values run out, and the result tells how far it got. After
  // WriteBegin, "is8" with 7 and "ab" moves the cursor from 4 to 8 to 16 and returns 3; with 7
  // alone it returns 1.
  while (pos < fmt.size() && m_write_index < values) {
    const char ch = fmt[pos];
    if (IsNumberLetter(ch)) {
      WriteNumber(ch, lua_tonumber(L, m_write_index + 2));
    } else if (ch == 's') {
      auto n = TextWidth(fmt, &pos);
      if (!n) {
        QLog::Log(kSFormatError);
        // Fields written before the faulty `s` stay in the buffer; 0 reports the error.
        return 0;
      }
      WriteString(L, static_cast<int32_t>(*n));
    } else if (ch == 'F') {
      WriteFileHelp(L);
    } else {
      break;
    }
    ++m_write_index;
    ++pos;
  }
  return static_cast<int32_t>(pos);
}

int32_t Protocal::WriteFmt(std::string_view fmt, const std::vector<Arg>& args) {
  size_t pos = 0;
  size_t index = 0;
  while (pos < fmt.size() && index < args.size()) {
    const char ch = fmt[pos];
    const Arg& arg = args[index];
    if (IsNumberLetter(ch)) {
      const double v = ArgNumber(arg);
      if (ch == 'f' || ch == 'd') {
        WriteNumber(ch, v);
      } else {
        // In the default rounding mode a half goes to the even neighbour, 2.5 to 2 and 3.5 to 4,
        // whereas the stack form cuts the fraction off. The range is tested on the rounded value,
        // so 255.4 fits `C` and 255.5 does not.
        const double r = std::nearbyint(v);
        std::string type;
        if (InRange(ch, r, &type)) {
          WriteNumber(ch, r);
        } else {
          const std::string reason = "Value was either too large or too small for " + type + ".";
          QLog::LogError("WriteFmt OverflowException, index {0}, reason {1}",
                         static_cast<int>(index), reason);
          QLog::Alert(
              "WriteFmt OverflowException",
              "WriteFmt OverflowException, index " + std::to_string(index) + ", reason " + reason,
              true);
        }
      }
    } else if (ch == 's') {
      auto n = TextWidth(fmt, &pos);
      if (!n) {
        QLog::Log(kSFormatError);
        return 0;
      }
      const std::string* text = std::get_if<std::string>(&arg);
      // Numbers are not turned into text here, unlike in the stack form.
      if (text == nullptr) {
        throw std::invalid_argument("WriteFmt: value " + std::to_string(index) + " for s" +
                                    std::to_string(*n) + " is not text");
      }
      PutText(*text, *n);
    } else if (ch == 'F') {
      WriteFileHelp(ArgText(arg));
    } else {
      break;
    }
    ++index;
    ++pos;
  }
  return static_cast<int32_t>(pos);
}

int32_t Protocal::Send(uint32_t net_id) {
  const int32_t length = std::clamp(g_cur_write_length, 0, kBufferSize);
  // The view points into g_write_msg, which is zeroed right after sending, so the transport must
  // have used or copied the bytes by the time it returns.
  const std::string_view body(reinterpret_cast<const char*>(g_write_msg.data()),
                              static_cast<size_t>(length));
  if (NNetManager::USE_NEWNETMODEL) {
    NNetManager::ProtocalSend(static_cast<int32_t>(net_id), body, length);
  } else {
    NetManager::Instance().Send(net_id, body, length);
  }
  // The cursor stays where it was; WriteBegin has to start the next message.
  std::memset(g_write_msg.data(), 0, static_cast<size_t>(length));
  return 0;
}

// ---- Read side -------------------------------------------------------------------------------

void Protocal::ReadNumberPush(char letter, lua_State* L) {
  CheckStack(L);
  const int width = WidthOf(letter);
  std::visit(
      [L](auto v) {
        using V = decltype(v);
        // Value also has an alternative for text, which must compile in this visitor but does not
        // come from TypedAt.
        if constexpr (std::is_arithmetic_v<V>) {
          if constexpr (std::is_same_v<V, int8_t>) m_reader_SByte = v;
          if constexpr (std::is_same_v<V, uint8_t>) m_reader_byte = v;
          if constexpr (std::is_same_v<V, int16_t>) m_reader_Int16 = v;
          if constexpr (std::is_same_v<V, uint16_t>) m_reader_UInt16 = v;
          if constexpr (std::is_same_v<V, int32_t>) m_reader_Int32 = v;
          if constexpr (std::is_same_v<V, uint32_t>) m_reader_Uint32 = v;
          if constexpr (std::is_same_v<V, int64_t>) m_reader_Int64 = v;
          if constexpr (std::is_same_v<V, uint64_t>) m_reader_Uint64 = v;
          if constexpr (std::is_same_v<V, float>) m_reader_float = v;
          if constexpr (std::is_same_v<V, double>) m_reader_double = v;
          // Where lua_Number is a double, integers beyond 2^53 lose their low bits:
          // 9007199254740993 reaches Lua as 9007199254740992. The m_reader_ field keeps the exact
          // value.
          lua_pushnumber(L, static_cast<lua_Number>(v));
        }
      },
      TypedAt(letter, ReadAt(width)));
  g_read_msg_length += width;
}

// The result of the Lua readers is the number of values left on the stack.
int32_t Protocal::ReadChar(lua_State* L) {
  ReadNumberPush('c', L);
  return 1;
}
int32_t Protocal::ReadUchar(lua_State* L) {
  ReadNumberPush('C', L);
  return 1;
}
int32_t Protocal::ReadShort(lua_State* L) {
  ReadNumberPush('h', L);
  return 1;
}
int32_t Protocal::ReadUshort(lua_State* L) {
  ReadNumberPush('H', L);
  return 1;
}
int32_t Protocal::ReadInt(lua_State* L) {
  ReadNumberPush('i', L);
  return 1;
}
int32_t Protocal::ReadUint(lua_State* L) {
  ReadNumberPush('I', L);
  return 1;
}
int32_t Protocal::ReadLong(lua_State* L) {
  ReadNumberPush('l', L);
  return 1;
}
int32_t Protocal::ReadUlong(lua_State* L) {
  ReadNumberPush('L', L);
  return 1;
}
int32_t Protocal::ReadFloat(lua_State* L) {
  ReadNumberPush('f', L);
  return 1;
}
int32_t Protocal::ReadDouble(lua_State* L) {
  ReadNumberPush('d', L);
  return 1;
}

// The plain readers get their bytes through the scratch region. The type given to std::get must be
// the one TypedAt returns for that letter, or it throws.
int8_t Protocal::ReadChar() { return std::get<int8_t>(ReadTyped('c')); }
uint8_t Protocal::ReadUchar() { return std::get<uint8_t>(ReadTyped('C')); }
int16_t Protocal::ReadShort() { return std::get<int16_t>(ReadTyped('h')); }
uint16_t Protocal::ReadUshort() { return std::get<uint16_t>(ReadTyped('H')); }
int32_t Protocal::ReadInt() { return std::get<int32_t>(ReadTyped('i')); }
uint32_t Protocal::ReadUint() { return std::get<uint32_t>(ReadTyped('I')); }
int64_t Protocal::ReadLong() { return std::get<int64_t>(ReadTyped('l')); }
uint64_t Protocal::ReadUlong() { return std::get<uint64_t>(ReadTyped('L')); }
float Protocal::ReadFloat() { return std::get<float>(ReadTyped('f')); }
double Protocal::ReadDouble() { return std::get<double>(ReadTyped('d')); }

int32_t Protocal::ReadString(lua_State* L, int32_t n) {
  CheckStack(L);
  const uint8_t* p = ReadAt(n);
  std::span<uint8_t> text = GetByteArray(n);
  m_read_string_len1 = 0;
  m_read_string_len2 = g_read_msg_length;
  // The text ends at the first zero, or after n bytes if there is none. An s4 field holding "ab"
  // and two zeros pushes "ab", yet the cursor still moves by 4.
  while (m_read_string_len1 < n && p[m_read_string_len1] != 0) {
    text[static_cast<size_t>(m_read_string_len1)] = p[m_read_string_len1];
    ++m_read_string_len1;
    ++m_read_string_len2;
  }
  lua_pushlstring(L, reinterpret_cast<const char*>(text.data()),
                  static_cast<size_t>(m_read_string_len1));
  g_read_msg_length += n;
  return 1;
}

std::string Protocal::ReadString(int32_t n) {
  if (n <= BufferManager::DefaultCapacity) {
    const uint8_t* src = ReadAt(n);
    // Asks for the same region size whatever n is, so texts share one region instead of claiming
    // one per length.
    const int off = BufferManager::Allow(BufferManager::DefaultCapacity);
    uint8_t* dst = BufferManager::ProBuffer().data() + off;
    std::memcpy(dst, src, static_cast<size_t>(n));
    g_read_msg_length += n;
    // All n bytes are returned, padding zeros included: "ab" in an s4 field comes back as four
    // characters, where the Lua form gives two.
    return std::string(reinterpret_cast<const char*>(dst), static_cast<size_t>(n));
  }
  const uint8_t* src = ReadAt(n);
  g_read_msg_length += n;
  return std::string(reinterpret_cast<const char*>(src), static_cast<size_t>(n));
}

void Protocal::PutReceivedBody(std::span<const uint8_t> body) {
  // A body longer than the buffer is cut to its size.
  const size_t length = std::min<size_t>(body.size(), kBufferSize);
  // Reads may have gone past the end of the last body, so the larger of cursor and body length is
  // cleared. This happens before the copy, so `body` must not point into g_read_msg.
  const int32_t stale = std::max(std::clamp(g_read_msg_length, 0, kBufferSize), g_read_body_length);
  std::memset(g_read_msg.data(), 0, static_cast<size_t>(stale));
  if (length > 0) std::memcpy(g_read_msg.data(), body.data(), length);
  // If the body has fewer than four bytes, the missing ones count as zero in the type.
  g_read_msg_type = static_cast<int32_t>(GetLE(g_read_msg.data(), 4));
  g_read_msg_length = 4;
  g_read_body_length = static_cast<int32_t>(length);
}

std::string Protocal::SaveBlob() {
  const uint8_t* p = ReadAt(4);
  const int64_t length = static_cast<int32_t>(GetLE(p, 4));
  if (length < 0) {
    throw std::out_of_range("Protocal: file blob of negative length " + std::to_string(length));
  }
  // Called only for its bounds check, so that a length running past the buffer throws before a
  // file is written.
  ReadAt(4 + length);
  int64_t stamp = static_cast<int64_t>(host::Time::time() * 1000000.0f);
  // Time stands still within a frame, so a second blob takes the next number: at 1.5 seconds the
  // names are file_1500000 and file_1500001, plus the format ending.
  if (stamp <= g_last_blob_stamp) stamp = g_last_blob_stamp + 1;
  g_last_blob_stamp = stamp;
  std::string name = "file_" + std::to_string(stamp) + "." + g_cur_savefile_format;
  std::string dir =
      g_cur_savefile_path.empty() ? Util::m_persistent_data_path() : g_cur_savefile_path;
  // The second test admits the data directory itself even when its path is not absolute, which
  // InsideWritableRoot would refuse.
  if (InsideWritableRoot(dir) || dir == Util::m_persistent_data_path()) {
    FileHelperEx::WriteFile(p + 4, static_cast<size_t>(length), (fs::path(dir) / name).string());
  } else {
    QLog::LogError(
        "Protocal: file blob not saved, save directory \"{0}\" is outside the data "
        "directory",
        dir);
  }
  // The blob is stepped over even if it was not saved, so the fields behind it are still read from
  // the right place.
  g_read_msg_length += static_cast<int32_t>(4 + length);
  return name;
}

std::string Protocal::ReadFileHelp() { return SaveBlob(); }

int32_t Protocal::ReadFileHelp(lua_State* L) {
  CheckStack(L);
  const std::string name = SaveBlob();
  lua_pushlstring(L, name.data(), name.size());
  return 1;
}

int32_t Protocal::ReadFMT(std::string_view fmt, lua_State* L) {
  int32_t pushed = 0;
  for (size_t pos = 0; pos < fmt.size(); ++pos) {
    const char ch = fmt[pos];
    if (IsNumberLetter(ch)) {
      ReadNumberPush(ch, L);
    } else if (ch == 's') {
      auto n = TextWidth(fmt, &pos);
      if (!n) {
        QLog::Log(kSFormatError);
        // Values pushed so far stay on the stack and are counted in the result, so Lua receives
        // the fields before the error.
        break;
      }
      ReadString(L, static_cast<int32_t>(*n));
    } else if (ch == 'F') {
      ReadFileHelp(L);
    } else {
      break;
    }
    ++pushed;
  }
  return pushed;
}

std::optional<std::vector<Protocal::Value>> Protocal::ReadFmt(std::string_view fmt) {
  // One slot per letter of the format is prepared, and a letter that is not a field ends the loop
  // early. "ixc" returns three values, of which only the first is read; the others keep their
  // default.
  std::vector<Value> out(static_cast<size_t>(CharaterCount(fmt)));
  size_t slot = 0;
  auto put = [&](Value v) {
    if (slot < out.size()) {
      out[slot] = std::move(v);
    } else {
      out.push_back(std::move(v));
    }
    ++slot;
  };
  for (size_t pos = 0; pos < fmt.size(); ++pos) {
    const char ch = fmt[pos];
    if (IsNumberLetter(ch)) {
      put(ReadTyped(ch));
    } else if (ch == 's') {
      auto n = TextWidth(fmt, &pos);
      if (!n) {
        QLog::Log(kSFormatError);
        // The array form gives up the whole result, though the cursor has already passed the
        // fields read before.
        return std::nullopt;
      }
      put(ReadString(static_cast<int32_t>(*n)));
    } else if (ch == 'F') {
      put(ReadFileHelp());
    } else {
      break;
    }
  }
  return out;
}

// ---- File blob settings
// --------------------------------------------------------------------------

bool Protocal::SetFileSavePath(const std::string& file_path) {
  std::string full;
  // A path starting with a slash is not resolved, so `full` stays empty and the next test refuses
  // it. An empty path selects the data directory.
  if (!file_path.empty() && file_path.front() != '/') full = Util::GetWritablePath(file_path);
  if (full.empty() && !file_path.empty()) {
    QLog::LogError("Protocal.SetFileSavePath refused \"{0}\": not a path inside the data directory",
                   file_path);
    return false;
  }
  if (full.empty()) full = Util::m_persistent_data_path();
  // A normalised path can keep its final slash, which the loop removes; the size test spares the
  // root "/".
  full = fs::path(full).lexically_normal().string();
  while (full.size() > 1 && full.back() == '/') full.pop_back();
  std::error_code ec;
  // The error code form does not throw, and the path is set whether or not the directory could be
  // made.
  fs::create_directories(full, ec);
  g_cur_savefile_path = full;
  return true;
}

bool Protocal::SetFileSaveFormate(const std::string& cur_formate) {
  if (!SafeFormat(cur_formate)) {
    QLog::LogError("Protocal.SetFileSaveFormate refused \"{0}\": holds a path", cur_formate);
    return false;
  }
  g_cur_savefile_format = cur_formate;
  return true;
}

bool Protocal::SetSaveFilePathField(const std::string& path) {
  // Takes a full path, where SetFileSavePath takes one relative to the data directory, and creates
  // nothing. An empty path is accepted because SaveBlob reads it as the data directory.
  if (!path.empty() && !InsideWritableRoot(path) &&
      fs::path(path).lexically_normal() !=
          fs::path(Util::m_persistent_data_path()).lexically_normal()) {
    QLog::LogError("Protocal.g_cur_savefile_path refused \"{0}\": outside the data directory",
                   path);
    return false;
  }
  g_cur_savefile_path = path;
  return true;
}

// ---- Other operations
// ------------------------------------------------------------------------------

int32_t Protocal::CharaterCount(std::string_view str) {
  int32_t n = 0;
  for (char ch : str) {
    // Digits of a width do not count, so "is16F" gives 3. The cast is needed because std::isalpha
    // is undefined for negative char values.
    if (std::isalpha(static_cast<unsigned char>(ch))) ++n;
  }
  return n;
}

std::span<uint8_t> Protocal::GetByteArray(int32_t len) {
  // The span has the size of its class and not `len`: 20 gives 32 bytes. Old content is not
  // cleared, so callers must track how much they wrote.
  if (len <= 16) return m_reader_byte16;
  if (len <= 32) return m_reader_byte32;
  if (len <= 64) return m_reader_byte64;
  if (len <= 128) return m_reader_byte128;
  if (len <= 256) return m_reader_byte256;
  if (len <= 512) return m_reader_byte512;
  if (len <= 1024) return m_reader_byte1024;
  std::vector<uint8_t>& large = LargeTextArray();
  // Resizing can move the memory, so a span from an earlier large request must not be used any
  // more.
  large.resize(static_cast<size_t>(len));
  return large;
}

bool Protocal::checkFmt(std::string_view fmt) {
  size_t i = 0;
  while (i < fmt.size()) {
    const char ch = fmt[i];
    if (ch == 'c' || ch == 'C' || ch == 'h' || ch == 'H') {
      // Small fields have to fill a 4-byte group exactly. "cch" adds up to 1+1+2 and passes, "chh"
      // reaches 5 and fails, and "cci" fails because the `i` comes when only 2 bytes are filled.
      int group = (ch == 'c' || ch == 'C') ? 1 : 2;
      ++i;
      while (group < 4) {
        if (i >= fmt.size()) return false;
        const char next = fmt[i];
        if (next == 'c' || next == 'C') {
          group += 1;
        } else if (next == 'h' || next == 'H') {
          group += 2;
        } else {
          return false;
        }
        ++i;
      }
      if (group > 4) return false;
      continue;
    }
    if (ch == 's') {
      size_t at = i;
      // Text widths must be multiples of 4, so s8 passes and s6 does not. An `s` without digits
      // counts as 0 and passes.
      const int64_t n = TextWidth(fmt, &at).value_or(0);
      if (n % 4 != 0) return false;
      i = at + 1;
      continue;
    }
    ++i;
  }
  return true;
}

bool Protocal::FilterProtocol() {
  const int32_t t = g_read_msg_type;
  // False for 701, 8100 to 8105, 8150 and 8151, true for every other type; 8106 gives true.
  return !(t == 701 || (t >= 8100 && t <= 8105) || t == 8150 || t == 8151);
}

// Puts the codec back to its starting values for ResetNetworking. The scratch regions and text
// arrays are left alone, since the readers here overwrite the bytes they use.
void Protocal::Reset() {
  g_write_msg.fill(0);
  g_read_msg.fill(0);
  g_cur_write_length = 0;
  g_write_msg_type = 0;
  m_write_index = 0;
  g_read_msg_length = 0;
  g_read_msg_type = 0;
  m_reader_SByte = 0;
  m_reader_byte = 0;
  m_reader_Int16 = 0;
  m_reader_UInt16 = 0;
  m_reader_Int32 = 0;
  m_reader_Uint32 = 0;
  m_reader_Int64 = 0;
  m_reader_Uint64 = 0;
  m_reader_float = 0;
  m_reader_double = 0;
  m_read_string_len1 = 0;
  m_read_string_len2 = 0;
  g_cur_savefile_path.clear();
  g_cur_savefile_format = "tmp";
  g_gs_id = 0;
  g_cur_read_length = 0;
  g_write_msg_length = 0;
  g_read_body_length = 0;
  // With the lowest possible stamp the next blob name comes from the clock alone.
  g_last_blob_stamp = std::numeric_limits<int64_t>::min();
}

}  // namespace orv
