#pragma once
// Persisted Lua tables: the entries of the Lua global `Cookies`, each saved to its own cookie file
// and read back on request. File: a 12-byte little-endian header ("KOOC" = 0x434F4F4B, version 1,
// text length n), then n bytes: the zlib stream of the Lua assignment text followed by zero bytes,
// the whole body enciphered with the crypt-table cipher under the cookie key.
//
// A cookie file is outside input: its assignment lines are read as data (CookieTextReader), so a
// table of any size the writer saved reads back; a text outside that format is run as Lua text
// only (never bytecode), with JIT off and an instruction and memory budget, in an environment that
// holds only `Cookies`. A file whose content
// is shown invalid is renamed aside ("<name>.cfg.bad"); a file that cannot be read just now
// (permissions, a missing directory) is kept. A save writes a sibling temporary file, flushes it,
// keeps the old file as "<name>_bak.cfg", renames the temporary over the old file and drops the
// backup, so a kill at any step leaves the old or the new table; a reader that finds only the
// backup reads it.
//
// Main thread only (all calls come from Lua). The handler does not own the Lua state.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;

namespace orv {

class Define {
 public:
  static constexpr int32_t WINCLIENT_COOKIE_FILE = 0x434F4F4B;
  static constexpr int32_t SWINCLIENT_COOKIE_FILE = 0x434F4F4B;
  static constexpr int32_t COOKIE_FILE_VERSION = 1;
  static constexpr const char* COOKIE_VAR = "Cookies";
  static constexpr const char* COOKIE_COMMON = "common";
  static constexpr const char* COMMON_COOKIE_FILE = "common.cfg";
  static constexpr const char* COOKIE_FILE_PATH = "./cookies/";
  static constexpr const char* COOKIE_FILE = "/cookies/";
};

struct CookieHeader {
  int32_t fourcc = Define::WINCLIENT_COOKIE_FILE;
  int32_t version = Define::COOKIE_FILE_VERSION;
  int32_t raw_file_size = 0;
};

class ILogModule {};

class CookieHandler {
 public:
  static constexpr size_t kHeaderSize = 12;
  static constexpr int kMaxNestedTables = 50;
  static constexpr int kMaxSerializeDepth = 200;
  // Larger texts are refused on reading, and so never written; nothing the game keeps comes near.
  static constexpr int32_t kMaxTextSize = 64 << 20;

  CookieHandler();
  ~CookieHandler();
  CookieHandler(const CookieHandler&) = delete;
  CookieHandler& operator=(const CookieHandler&) = delete;

  // Makes the global `Cookies` (an empty table whose new keys are type-checked) on `lua_state`.
  void Init(lua_State* lua_state);
  bool CreateCookie(const std::string& cookie_name, const std::string& ext_path);
  // True when the file was read and run; lower-cases `table_name` for the caller too.
  bool ReadCookie(std::string& table_name, const std::string& ext_info);
  void WriteCookieAll(const std::string& ext_path);
  bool WriteCookie(const std::string& file_name, const std::string& table_list,
                   const std::string& ext_path);
  bool SaveToFile(const std::string& file_name, const std::string& write_buff,
                  const std::string& ext_path);

  const std::string& GetCookiePath() const { return m_cookie_path; }
  void SetCookiePath(const std::string& cookie_path);
  void OpenLogOutput(ILogModule*) {}

  // Serialising: `text` grows by the assignment lines of the table on the stack top under `prefix`.
  bool SerializeTableType(std::string& text, const std::string& prefix);
  // A key or plain value as Lua source: quoted string, round-trip number, true/false.
  static std::string SerializeBasicType(lua_State* L, int index);
  static std::string FormatNumber(double value);
  static std::string QuoteString(std::string_view s);

  // `__newindex` of `Cookies` and of the tables it accepted.
  static int CheckNewType(lua_State* L);
  static bool CheckCircleAndSetMeta(lua_State* L, int& cycle_time);
  static bool SetMetaTable(lua_State* L, int index);

  // Every backslash to "/", each "//" to "/", a trailing "/" added.
  static std::string NormalizePath(std::string_view path);
  bool CreateDir(const std::string& dir);
  void ThrowReadFailedError(const std::string& message);

  // The file format, for the tools and the fuzz target. Encode pads the text with blank lines when
  // it would not deflate to at most its own length. Decode answers the text or none and the reason.
  static std::optional<std::vector<uint8_t>> EncodeCookieFile(std::string& text, uint32_t key);
  static std::optional<std::string> DecodeCookieFile(std::span<const uint8_t> bytes, uint32_t key,
                                                     std::string* error);
  // Reads an assignment text into `Cookies` as the cookie file loader does (as data, else as
  // sandboxed Lua); false with the reason.
  bool RunCookieText(std::string_view text, const std::string& chunk_name, std::string* error);

 private:
  bool SerializeTable(std::string& text, const std::string& prefix, int depth);
  bool WriteCookieParts(const std::string& file_name, const std::vector<std::string>& parts,
                        const std::string& ext_path);
  std::string CookieDir(const std::string& ext_path) const;
  static bool ValidFileName(const std::string& name);

  lua_State* m_lua_state = nullptr;
  std::string m_cookie_path;
  // Tables on the current serialising path (cycle guard).
  std::vector<const void*> serializing_;
};

}  // namespace orv
