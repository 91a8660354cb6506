// The cookie reader. First byte even: the rest is a whole cookie file, decoded as the reader does
// and, when it decodes, run as the loader runs it (text only, only `Cookies` in reach, with the
// instruction and memory budget). First byte odd: the rest is the assignment text itself, run the
// same way; then every table it left in `Cookies` is written back with the writer and the result
// must load again in a fresh state (every file the writer makes still loads).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <lua.hpp>

#include "engine/core/cookie_handler.h"
#include "engine/core/key_settings.h"

namespace {

struct Session {
  lua_State* L;
  orv::CookieHandler handler;
  Session() : L(luaL_newstate()) {
    luaL_openlibs(L);
    handler.Init(L);
  }
  ~Session() { lua_close(L); }
};

// The writer's text for every table held in `Cookies`.
std::string WriteBack(Session& s) {
  std::string text = "Cookies = Cookies or {}\n";
  lua_getglobal(s.L, "Cookies");
  lua_pushnil(s.L);
  while (lua_next(s.L, -2) != 0) {
    if (lua_type(s.L, -2) == LUA_TSTRING && lua_istable(s.L, -1)) {
      size_t len = 0;
      const char* k = lua_tolstring(s.L, -2, &len);
      std::string prefix = "Cookies[" + orv::CookieHandler::QuoteString({k, len}) + "]";
      text += prefix + " = " + prefix + " or {}\n";
      std::string part;
      if (s.handler.SerializeTableType(part, prefix)) text += part;
    }
    lua_pop(s.L, 1);
  }
  lua_pop(s.L, 1);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The key of the golden test file, so it can serve as a seed.
  static const bool keyed = [] {
    orv::KeySettings::SetCookieKey(0x0BADC0DE);
    return true;
  }();
  (void)keyed;
  if (size < 1 || size > 65536) return 0;
  std::string error;
  std::string text;
  if ((data[0] & 1) == 0) {
    auto decoded = orv::CookieHandler::DecodeCookieFile({data + 1, size - 1},
                                                        orv::KeySettings::CookieKey(), &error);
    if (!decoded) return 0;
    text = *decoded;
  } else {
    text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  }
  Session first;
  if (!first.handler.RunCookieText(text, "fuzz", &error)) return 0;
  if (lua_gettop(first.L) != 0) __builtin_trap();

  std::string back = WriteBack(first);
  if (back.size() > (1u << 20)) return 0;
  std::string padded = back;
  auto file = orv::CookieHandler::EncodeCookieFile(padded, orv::KeySettings::CookieKey());
  if (!file) __builtin_trap();
  auto again = orv::CookieHandler::DecodeCookieFile(*file, orv::KeySettings::CookieKey(), &error);
  if (!again || *again != padded) __builtin_trap();
  Session second;
  if (!second.handler.RunCookieText(*again, "again", &error)) __builtin_trap();
  return 0;
}
