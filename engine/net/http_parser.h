#pragma once
// Cuts the payloads out of a marker-wrapped reply ("velmoro_json_start:" JSON "velmoro_json_end",
// "velmoro_lua_start:" Lua "velmoro_lua_end", any order, any text around them) and splits
// "state&key=value" replies. Stateless; any thread.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orv {

using HTTPParserCallback =
    std::function<void(const std::string& state_str, const std::string& json_str)>;

class HTTPParser {
 public:
  // The exact text between the first start marker and the first end marker after it, untrimmed.
  // Throws std::runtime_error when either marker is missing.
  static std::string ParseVelmoroJson(std::string_view data);
  static std::string ParseVelmoroLua(std::string_view data);
  // The same without exceptions: nullopt when a marker is missing.
  static std::optional<std::string> TryParseVelmoroJson(std::string_view data);
  static std::optional<std::string> TryParseVelmoroLua(std::string_view data);

  // "state&key=value": callback(state, value). Without "&": callback(first seven characters, "").
  static void ParseToJson(std::string_view response, const HTTPParserCallback& callback);
};

}  // namespace orv
