/*
 * Saves tables of the Lua global Cookies to .cfg files and loads them back. Saving walks a table
 * into Lua assignment text, deflates and encrypts it behind a small header, and swaps the file in
 * through a temporary one; reading undoes those steps and applies the text to Cookies. Init comes
 * first, because it creates that global and registers the metatable whose hook checks new keys.
 * Both directions share the Lua state, the cookie folder, the key and the header layout, so a
 * change to the format on one side needs the same change on the other.
 */
#include "engine/core/cookie_handler.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <lua.hpp>

#include "engine/core/cookie_text_reader.h"
#include "engine/core/key_settings.h"
#include "engine/foundation/data_deflate.h"
#include "engine/foundation/data_encrypt.h"
#include "engine/foundation/string_util.h"
#include "engine/log/q_log.h"
#include "host/files/app_paths.h"
#include "host/files/files.h"
#include "host/lua/sandbox.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Registry key of the metatable shared by `Cookies` and the tables it accepted.
const char kCookieMetaKey = 0;

// Leaves one value on the stack: the metatable, or nil when Init has not run on this state. The
// address of kCookieMetaKey is the key, so no string key in the registry can clash with it.
void PushCookieMeta(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kCookieMetaKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
}

// Appends the lowest byte first whatever the byte order of the machine: 258 becomes 02 01 00 00.
// The cast to unsigned keeps the shifts well defined for negative values.
void PutI32(std::vector<uint8_t>& out, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Mirror of PutI32. The caller must have checked that four bytes exist from the given position, as
// nothing is checked here.
int32_t GetI32(std::span<const uint8_t> b, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                              static_cast<uint32_t>(b[at + 2]) << 16 |
                              static_cast<uint32_t>(b[at + 3]) << 24);
}

// Lua raises an error when NaN is used to store into a table, so such a key has to be caught
// before lua_rawset. Other key types pass here; the caller tests the type itself.
bool IsNumberKeyValid(lua_State* L, int index) {
  return lua_type(L, index) != LUA_TNUMBER || !std::isnan(lua_tonumber(L, index));
}

}  // namespace

// ---- handler ----------------------------------------------------------------------------------

CookieHandler::CookieHandler() {
  // The writable root joined with the cookie folder; normalised to "<root>/./cookies/".
  m_cookie_path =
      NormalizePath(host::AppPaths::persistentDataPath() + "//" + Define::COOKIE_FILE_PATH);
}

CookieHandler::~CookieHandler() = default;

// Replaces the global with an empty table, so cookies loaded earlier into the same state are no
// longer reachable through it. The stack ends at the height it had on entry.
void CookieHandler::Init(lua_State* lua_state) {
  m_lua_state = lua_state;
  lua_State* L = lua_state;
  if (!L) {
    QLog::LogError("CookieHandler has no Lua state");
    return;
  }
  lua_newtable(L);  // T
  lua_newtable(L);  // M
  // Lua calls __newindex only for keys the table does not hold yet; assigning to an existing key
  // bypasses CheckNewType, which is why the serializer checks types and cycles again.
  lua_pushcfunction(L, &CookieHandler::CheckNewType);
  lua_setfield(L, -2, "__newindex");
  // The registry entry is made while the metatable is still on the stack, since lua_setmetatable
  // pops it. CreateCookie and CheckNewType later fetch it from there for further tables.
  lua_pushlightuserdata(L, const_cast<char*>(&kCookieMetaKey));
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_setmetatable(L, -2);
  lua_setfield(L, LUA_GLOBALSINDEX, Define::COOKIE_VAR);
}

void CookieHandler::SetCookiePath(const std::string& cookie_path) {
  // The directory given, with the cookie folder below it.
  m_cookie_path = NormalizePath(cookie_path + Define::COOKIE_FILE);
}

// Backslashes become slashes first, so that mixed pairs are merged too, then each pair of slashes
// becomes one and a closing slash is ensured: "a\b//c" gives "a/b/c/". An empty path gives "/".
// Callers rely on the closing slash when they append a file name directly.
std::string CookieHandler::NormalizePath(std::string_view path) {
  std::string s(path);
  std::replace(s.begin(), s.end(), '\\', '/');
  std::string out;
  out.reserve(s.size() + 1);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      out += '/';
      ++i;
      continue;
    }
    out += s[i];
  }
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

// The name is joined to the cookie folder, so separators and the dot names, which would lead to
// another folder, are refused.
bool CookieHandler::ValidFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length 3 keeps the NUL in the set of refused characters; without it the
  // constructor would stop at the NUL and look for the two slashes only.
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// A path given by the caller is used as the folder itself, without the cookie folder below it,
// unlike SetCookiePath.
std::string CookieHandler::CookieDir(const std::string& ext_path) const {
  return NormalizePath(ext_path.empty() ? m_cookie_path : ext_path);
}

bool CookieHandler::CreateDir(const std::string& dir) {
  std::string error;
  if (host::Files::Current().CreateDirectories(dir, &error)) return true;
  QLog::LogError("CookieHandler create directory {0} failed: {1}", dir, error);
  return false;
}

// Despite the name nothing is thrown: the message is logged and control returns, so the caller has
// to report the failure itself.
void CookieHandler::ThrowReadFailedError(const std::string& message) {
  QLog::LogError("Read cookie failed , error : {0}", message);
}

// A cookie that cannot be read starts as an empty table, which replaces a table already held under
// that name. ReadCookie lower-cases its argument in place, hence the copy; the new table is stored
// under the lower-case name.
bool CookieHandler::CreateCookie(const std::string& cookie_name, const std::string& ext_path) {
  std::string name = cookie_name;
  if (ReadCookie(name, ext_path)) return true;
  lua_State* L = m_lua_state;
  if (!L) return false;
  lua_getfield(L, LUA_GLOBALSINDEX, Define::COOKIE_VAR);
  if (lua_istable(L, -1)) {
    lua_pushstring(L, name.c_str());
    lua_newtable(L);
    // lua_rawset below bypasses __newindex, so the new table gets its metatable by hand; otherwise
    // its new keys would go unchecked.
    SetMetaTable(L, lua_gettop(L));
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
  return true;
}

// Pads the caller's text in place when needed, and the header records the padded length. Yields
// nothing when no attempt fits or the text grows beyond kMaxTextSize.
std::optional<std::vector<uint8_t>> CookieHandler::EncodeCookieFile(std::string& text,
                                                                    uint32_t key) {
  std::vector<uint8_t> body;
  for (int attempt = 0; attempt < 8 && text.size() <= static_cast<size_t>(kMaxTextSize);
       ++attempt) {
    // The buffer is exactly as long as the text and is not cut to the deflated length afterwards,
    // because the reader demands a body of the same size as the raw text; the unused tail stays
    // zero until encryption.
    body.assign(text.size(), 0);
    const int n = DataDeflate::Deflate(
        body, static_cast<int>(body.size()),
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
        static_cast<int>(text.size()));
    if (n >= 0) break;
    // Too short or too random to deflate into its own length: blank lines cost almost nothing
    // deflated, so pad until it fits (still valid Lua, and still the file format).
    text.append(std::max<size_t>(64, text.size()), '\n');
    // An empty body after the loop is the mark of failure, so the buffer of a failed attempt must
    // not survive the last round.
    body.clear();
  }
  // The reader refuses larger texts: better no save than a file that cannot be read back.
  if (body.empty() || text.size() > static_cast<size_t>(kMaxTextSize)) return std::nullopt;
  DataEncrypt::EncryptDataAsTarn(body, static_cast<int>(body.size()), key);
  std::vector<uint8_t> file;
  file.reserve(kHeaderSize + body.size());
  // The order and width of these three fields must match the offsets 0, 4 and 8 in
  // DecodeCookieFile.
  PutI32(file, Define::WINCLIENT_COOKIE_FILE);
  PutI32(file, Define::COOKIE_FILE_VERSION);
  PutI32(file, static_cast<int32_t>(text.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// On failure the reason is written to error, which must not be null, and nothing is returned. The
// header is checked in full before the body is decrypted.
std::optional<std::string> CookieHandler::DecodeCookieFile(std::span<const uint8_t> bytes,
                                                           uint32_t key, std::string* error) {
  if (bytes.size() < kHeaderSize) {
    *error = "cookie file size is less than CookieHeader's length  ";
    return std::nullopt;
  }
  CookieHeader h;
  h.fourcc = GetI32(bytes, 0);
  h.version = GetI32(bytes, 4);
  h.raw_file_size = GetI32(bytes, 8);
  // The format mark is tested before the version, so a foreign file is reported as a format error
  // and only a file with the right mark as one of another version.
  if (h.fourcc != Define::WINCLIENT_COOKIE_FILE) {
    *error = "CookieFile Format Error!";
    return std::nullopt;
  }
  if (h.version != Define::COOKIE_FILE_VERSION) {
    *error = "CookieFile Need Update!";
    return std::nullopt;
  }
  // The writer makes the body exactly as long as the text; any other size is damage, and a size
  // field is never trusted for an allocation beyond the bytes present.
  const size_t body_size = bytes.size() - kHeaderSize;
  // The sign and limit tests come before the cast to size_t, where a negative size would turn into
  // a huge one. A size field of 100 passes only with exactly 100 bytes after the header.
  if (h.raw_file_size <= 0 || h.raw_file_size > kMaxTextSize ||
      static_cast<size_t>(h.raw_file_size) != body_size) {
    *error = "cookie DataDeflate.Inflate failed";
    return std::nullopt;
  }
  // Decryption works in place, so it runs on a copy and leaves the caller's bytes as they were.
  std::vector<uint8_t> body(bytes.begin() + kHeaderSize, bytes.end());
  DataEncrypt::DecryptDataAsTarn(body, static_cast<int>(body.size()), key);
  std::string text(static_cast<size_t>(h.raw_file_size), '\0');
  std::span<uint8_t> out(reinterpret_cast<uint8_t*>(text.data()), text.size());
  if (DataDeflate::InflateExact(body, static_cast<int>(body.size()), out,
                                static_cast<int>(out.size())) < 0) {
    *error = "cookie DataDeflate.Inflate failed";
    return std::nullopt;
  }
  return text;
}

bool CookieHandler::RunCookieText(std::string_view text, const std::string& chunk_name,
                                  std::string* error) {
  lua_State* L = m_lua_state;
  if (!L) {
    *error = "no Lua state";
    return false;
  }
  // What the writer makes is read as data, whatever its size; only a text outside that format
  // is run as Lua, in the sandbox.
  std::string data_error;
  switch (CookieTextReader::Apply(L, text, &data_error)) {
    case CookieTextReader::Result::kApplied:
      return true;
    // A text recognised as data that fails is not tried again as Lua; only kNotDataText falls
    // through to the sandbox.
    case CookieTextReader::Result::kFailed:
      *error = data_error;
      return false;
    case CookieTextReader::Result::kNotDataText:
      break;
  }
  const int top = lua_gettop(L);
  // The chunk sees `Cookies` and nothing else.
  lua_newtable(L);
  lua_getfield(L, LUA_GLOBALSINDEX, Define::COOKIE_VAR);
  lua_setfield(L, -2, Define::COOKIE_VAR);
  host::lua::SandboxBudget budget;
  // The budget grows with the text, so a long cookie is not cut off for its length alone: 1000
  // bytes allow 14000 instructions.
  budget.instructions = 10000 + 4 * static_cast<long>(text.size());
  budget.memory_headroom_kb = host::lua::TextMemoryHeadroomKb(text.size());
  budget.too_long = "cookie text runs too long";
  budget.too_big = "cookie text uses too much memory";
  const bool ok =
      host::lua::RunSandboxedText(L, text, chunk_name.c_str(), lua_gettop(L), budget, error);
  lua_settop(L, top);
  return ok;
}

// The name is lower-cased in place for the caller, so "Player" is read from "player.cfg". Returns
// true only after the text has been applied to Cookies.
bool CookieHandler::ReadCookie(std::string& table_name, const std::string& ext_info) {
  table_name = StringUtil::ToLower(table_name);
  if (!ValidFileName(table_name)) {
    QLog::LogError("Cookie name {0} is not a plain file name", table_name);
    return false;
  }
  const std::string dir = CookieDir(ext_info);
  std::string path = dir + table_name + ".cfg";
  host::Files& files = host::Files::Current();
  // The backup is consulted only when the main file is absent, the state an interrupted or failed
  // replacement in SaveToFile can leave. A main file that exists but is damaged does not lead to
  // the backup in the same call.
  if (!files.Exists(path)) {
    const std::string backup = dir + table_name + "_bak.cfg";
    if (!files.Exists(backup)) return false;
    QLog::LogWarning("Cookie {0} is read from its backup", table_name);
    path = backup;
  }
  std::string content;
  std::string error;
  if (files.ReadWhole(path, &content, &error) != host::Files::ReadStatus::kOk) {
    // Maybe only for now (permissions, a folder being moved): the file stays.
    ThrowReadFailedError("open cookie file failed " + error);
    return false;
  }
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(content.data()),
                                       content.size());
  std::optional<std::string> text = DecodeCookieFile(bytes, KeySettings::CookieKey(), &error);
  if (text && !RunCookieText(*text, table_name, &error)) {
    error = "push cookie table to lua failed " + error;
    text.reset();
  }
  if (!text) {
    ThrowReadFailedError(error);
    // Content that does not decode or apply will not improve, so the file is moved out of the way.
    // If it was the main file, the next read finds it absent and can turn to a backup.
    std::string move_error;
    if (!files.Rename(path, path + ".bad", &move_error)) {
      QLog::LogWarning("Cookie file {0} could not be set aside: {1}", path, move_error);
    }
    return false;
  }
  return true;
}

void CookieHandler::WriteCookieAll(const std::string& ext_path) {
  lua_State* L = m_lua_state;
  if (!L) return;
  std::vector<std::string> keys;
  lua_getfield(L, LUA_GLOBALSINDEX, Define::COOKIE_VAR);
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      const int kt = lua_type(L, -2);
      if (kt == LUA_TSTRING || kt == LUA_TNUMBER) {
        lua_pushvalue(L, -2);  // tostring on a copy keeps lua_next's key intact
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        keys.emplace_back(s, len);
        lua_pop(L, 1);
      }
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
  // The saves start after the walk has ended and the stack is restored, so they cannot disturb
  // lua_next. Results are ignored: one failed entry does not keep the others from being saved.
  for (const std::string& k : keys) WriteCookieParts(k, {k}, ext_path);
}

// The list is a dotted path to one table, not several tables: "a.b" becomes the parts "a" and "b",
// meaning Cookies["a"]["b"]. An empty list selects COOKIE_COMMON.
bool CookieHandler::WriteCookie(const std::string& file_name, const std::string& table_list,
                                const std::string& ext_path) {
  std::string list = table_list.empty() ? Define::COOKIE_COMMON : table_list;
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = list.find('.', start);
    // For the last part dot is npos and the count becomes very large; substr clamps it to the end
    // of the string. A doubled or trailing dot yields an empty part, which is looked up as an
    // empty key.
    parts.push_back(list.substr(start, dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return WriteCookieParts(file_name, parts, ext_path);
}

bool CookieHandler::WriteCookieParts(const std::string& file_name,
                                     const std::vector<std::string>& parts,
                                     const std::string& ext_path) {
  lua_State* L = m_lua_state;
  if (!L) return false;
  const int top = lua_gettop(L);
  std::string text = "Cookies = Cookies or {}\n";
  std::string prefix = Define::COOKIE_VAR;
  lua_getfield(L, LUA_GLOBALSINDEX, Define::COOKIE_VAR);
  for (const std::string& part : parts) {
    if (!lua_istable(L, -1)) {
      lua_settop(L, top);
      return false;
    }
    prefix.append("[").append(QuoteString(part)).append("]");
    // Every level is created before anything is assigned below it. For the parts "a" and "b" the
    // text first ensures Cookies["a"], then Cookies["a"]["b"], so it loads into an empty Cookies
    // and keeps tables already there.
    text += prefix + " = " + prefix + " or {}\n";
    lua_pushlstring(L, part.data(), part.size());
    lua_rawget(L, -2);
    // Dropping the parent leaves only the current table on top, where the next round and
    // SerializeTable expect it. A missing part leaves nil there, and the save is refused.
    lua_remove(L, -2);
  }
  const bool ok = SerializeTableType(text, prefix);
  lua_settop(L, top);
  if (!ok) return false;
  return SaveToFile(file_name, text, ext_path);
}

bool CookieHandler::SerializeTableType(std::string& text, const std::string& prefix) {
  serializing_.clear();
  return SerializeTable(text, prefix, 0);
}

// Expects the table on top of the stack and leaves it there. For x = {5} below Cookies["a"] it
// writes a line ensuring Cookies["a"]["x"], then Cookies["a"]["x"][1] = 5. On failure the text is
// left half written and must be dropped, as WriteCookieParts does.
bool CookieHandler::SerializeTable(std::string& text, const std::string& prefix, int depth) {
  lua_State* L = m_lua_state;
  if (!lua_istable(L, -1)) {
    QLog::Log("Need Table Here!");
    return false;
  }
  // Keys that already exist skip the new-key check, so a table can come to hold itself.
  const void* self = lua_topointer(L, -1);
  if (depth >= kMaxSerializeDepth ||
      std::find(serializing_.begin(), serializing_.end(), self) != serializing_.end()) {
    QLog::Log("Table Has Cycle!");
    return false;
  }
  if (!lua_checkstack(L, 8)) return false;
  // Holds only the tables on the path from the root to here, as each is popped on leaving. A table
  // reached by two separate keys is therefore no cycle; it is written twice and comes back as two
  // tables.
  serializing_.push_back(self);
  const int top = lua_gettop(L);
  bool ok = true;
  lua_pushnil(L);
  while (lua_next(L, top) != 0) {
    const int kt = lua_type(L, -2);
    // A key of another type fails the whole save, whereas a value of an unsupported type further
    // down is logged and left out.
    if (kt != LUA_TSTRING && kt != LUA_TNUMBER && kt != LUA_TBOOLEAN) {
      QLog::LuaLog(1, " push cookie filed;  Need Basic Type Here!");
      ok = false;
      break;
    }
    const std::string entry = prefix + "[" + SerializeBasicType(L, -2) + "]";
    const int vt = lua_type(L, -1);
    if (vt == LUA_TNUMBER || vt == LUA_TSTRING || vt == LUA_TBOOLEAN) {
      text += entry + " = " + SerializeBasicType(L, -1) + "\n";
    } else if (vt == LUA_TTABLE) {
      text += entry + " = " + entry + " or {}\n";
      if (!SerializeTable(text, entry, depth + 1)) {
        ok = false;
        break;
      }
    } else {
      QLog::Log("This Type Cannot Write to Cookies!Need[Table, Number, String]!");
    }
    lua_pop(L, 1);
  }
  // Breaking out leaves a key and a value on the stack; this removes them for both outcomes, so
  // the parent's lua_next finds its own key again.
  lua_settop(L, top);
  serializing_.pop_back();
  return ok;
}

std::string CookieHandler::SerializeBasicType(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNUMBER:
      // lua_tonumber leaves the stack slot unchanged. lua_tolstring would turn a number key into a
      // string in place and confuse the lua_next of the caller.
      return FormatNumber(lua_tonumber(L, index));
    case LUA_TBOOLEAN:
      return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TSTRING: {
      size_t len = 0;
      const char* s = lua_tolstring(L, index, &len);
      return QuoteString(std::string_view(s, len));
    }
    default:
      return "nil";
  }
}

std::string CookieHandler::FormatNumber(double value) {
  // Constant expressions, so the file stays loadable where no `math` is in reach.
  if (std::isnan(value)) return "0/0";
  if (std::isinf(value)) return value > 0 ? "1/0" : "-1/0";
  char buf[64];
  // The result does not depend on the locale, so the decimal sign is always a point. Examples: 3.0
  // gives "3", 0.1 gives "0.1" and 1e20 gives "1E+20".
  auto [end, ec] = std::to_chars(buf, buf + sizeof(buf), value);  // shortest round-trip form
  std::string s(buf, end);
  for (char& c : s) {
    if (c == 'e') c = 'E';
  }
  return s;
}

std::string CookieHandler::QuoteString(std::string_view s) {
  std::string out = "\"";
  // The unsigned type matters: as signed values, bytes from 0x80 up would be negative and fall
  // under the control character test. They are meant to pass unchanged, which keeps UTF-8 text
  // intact.
  for (unsigned char c : s) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char esc[8];
          // Three digits are needed because Lua reads up to three after the backslash. Byte 1
          // followed by the character 2 becomes \0012; written as \12 it would be read back as a
          // line feed.
          std::snprintf(esc, sizeof(esc), "\\%03u", static_cast<unsigned>(c));
          out += esc;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

bool CookieHandler::SaveToFile(const std::string& file_name, const std::string& write_buff,
                               const std::string& ext_path) {
  // The same lower-casing as in ReadCookie, so that a cookie is found again whatever the case of
  // the name passed in.
  const std::string name = StringUtil::ToLower(file_name);
  if (!ValidFileName(name)) {
    QLog::LogError("Cookie name {0} is not a plain file name", name);
    return false;
  }
  const std::string dir = CookieDir(ext_path);
  if (!CreateDir(dir)) return false;
  const std::string path = dir + name + ".cfg";
  const std::string backup = dir + name + "_bak.cfg";
  // The temporary file lies in the same folder as its target, so the final step can be a rename
  // within one file system.
  const std::string temp = path + ".tmp";

  // A copy, because EncodeCookieFile may append padding to it.
  std::string text = write_buff;
  std::optional<std::vector<uint8_t>> file = EncodeCookieFile(text, KeySettings::CookieKey());
  if (!file) {
    QLog::LogError("Compress Table {0} Error!", name);
    return false;
  }

  // 1. The new content goes to a sibling file, flushed to the device; the old file is untouched.
  host::Files& files = host::Files::Current();
  const std::string_view bytes(reinterpret_cast<const char*>(file->data()), file->size());
  auto write_temp = [&] {
    auto out = std::make_unique<host::AtomicFile>(files, path, host::AtomicWriteOptions{temp});
    if (out->Write(bytes)) out->Flush();
    return out;
  };
  std::unique_ptr<host::AtomicFile> out = write_temp();
  if (!out->ok()) {
    QLog::LogError("CookieHandler write file failed , error :  {0}\n try save again.",
                   out->error());
    out.reset();  // its temporary file goes before the second try makes it again
    out = write_temp();
    if (!out->ok()) {
      QLog::LogError(
          "CookieHandler write file failed , error :  {0}\n Copy back file to source file  ",
          out->error());
      return false;
    }
  }
  // 2. The old file is kept as the backup while the new one takes its place.
  std::string error;
  // On a first save there is no old file and the step is skipped. A failed backup is only logged;
  // the new content is already complete in the temporary file, so the save goes on.
  if (std::string old;
      files.Exists(path) && (files.ReadWhole(path, &old, &error) != host::Files::ReadStatus::kOk ||
                             !host::AtomicWrite(files, backup, old, &error))) {
    QLog::LogWarning("CookieHandler copy file failed");
  }
  // 3. One atomic step from the old content to the new.
  if (!out->Commit()) {
    QLog::LogError(
        "CookieHandler write file failed , error :  {0}\n Copy back file to source file  ",
        out->error());
    out.reset();  // removes the temporary file
    std::string ignored;
    // Only when the main file has vanished is the backup moved back; an old file still in place is
    // left alone. The call reports failure in both cases.
    if (!files.Exists(path) && files.Exists(backup)) files.Rename(backup, path, &ignored);
    return false;
  }
  // 4. The backup has served its purpose.
  error.clear();
  if (files.Exists(backup) && !files.Remove(backup, &error)) {
    QLog::LogWarning("Cookie handler delete file failed. {0}", error);
  }
  return true;
}

// ---- new-key checks ---------------------------------------------------------------------------

bool CookieHandler::SetMetaTable(lua_State* L, int index) {
  // The index is made absolute before the metatable is pushed, since the push shifts relative
  // ones: with five values on the stack, -1 becomes 5.
  const int abs = index > 0 ? index : lua_gettop(L) + index + 1;
  PushCookieMeta(L);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    QLog::Log("Need Table to SetMetatable!");
    return false;
  }
  lua_setmetatable(L, abs);
  return true;
}

// Expects the table on top and restores that height on each failure after the walk has begun. The
// counter is shared by the whole recursion and counts nested tables visited, not depth: {a={},
// b={}} brings it to 2.
bool CookieHandler::CheckCircleAndSetMeta(lua_State* L, int& cycle_time) {
  if (!lua_istable(L, -1)) {
    QLog::Log("CheckCircleAndSetMeta Need Table!");
    return false;
  }
  if (!lua_checkstack(L, 6)) return false;
  const int t = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, t) != 0) {
    const int kt = lua_type(L, -2);
    if ((kt != LUA_TNUMBER && kt != LUA_TSTRING)) {
      QLog::Log("Need Number or String Here!");
      lua_settop(L, t);
      return false;
    }
    const int vt = lua_type(L, -1);
    if (vt != LUA_TNUMBER && vt != LUA_TSTRING && vt != LUA_TTABLE && vt != LUA_TBOOLEAN) {
      QLog::Log("Table Contains Unsupported Value! Expected [Number, String, Table].");
      lua_settop(L, t);
      return false;
    }
    if (vt == LUA_TTABLE) {
      // A table that contains itself would recurse for ever; each visit adds one, so the limit
      // ends it. A table without a cycle but with more nested tables than the limit is refused
      // with the same message.
      if (cycle_time >= kMaxNestedTables) {
        QLog::Log("Table Has Cycle!");
        lua_settop(L, t);
        return false;
      }
      ++cycle_time;
      if (!CheckCircleAndSetMeta(L, cycle_time)) {
        lua_settop(L, t);
        return false;
      }
      SetMetaTable(L, t);
    }
    lua_pop(L, 1);
  }
  return true;
}

// Receives the table, key and value as arguments 1 to 3. A refused assignment is logged and
// dropped without a Lua error, so the script runs on and the key stays absent.
int CookieHandler::CheckNewType(lua_State* L) {
  if (!lua_istable(L, 1)) {
    QLog::Log("Need Table Here!");
    return 0;
  }
  const int kt = lua_type(L, 2);
  if ((kt != LUA_TNUMBER && kt != LUA_TSTRING) || !IsNumberKeyValid(L, 2)) {
    QLog::Log("Need Number or String Here!");
    return 0;
  }
  const int vt = lua_type(L, 3);
  if (vt == LUA_TNUMBER || vt == LUA_TSTRING || vt == LUA_TBOOLEAN) {
    lua_settop(L, 3);
    // The raw store is essential: an ordinary assignment of the still absent key would call this
    // function again without end.
    lua_rawset(L, 1);
    return 0;
  }
  if (vt != LUA_TTABLE) {
    QLog::Log("This Type Cannot Add to Cookies!Need[Table, Number, String]!");
    return 0;
  }
  // Brings the value to the top, where CheckCircleAndSetMeta looks for its table.
  lua_settop(L, 3);
  int cycle_time = 0;
  if (!CheckCircleAndSetMeta(L, cycle_time)) return 0;
  lua_settop(L, 3);
  if (!SetMetaTable(L, 3)) return 0;
  // Stores the script's own table, not a copy, so later changes the script makes through its own
  // reference are part of the cookie and of the next save.
  lua_rawset(L, 1);
  return 0;
}

}  // namespace orv
