/*
 * Finds payloads in reply text by plain substring search, without checking what the payload holds.
 * Both marker formats share one search, and the throwing methods wrap the optional ones, so the
 * two families accept the same input.
 */
#include "engine/net/http_parser.h"

namespace orv {
namespace {

constexpr std::string_view kJsonStart = "velmoro_json_start:";
constexpr std::string_view kJsonEnd = "velmoro_json_end";
constexpr std::string_view kLuaStart = "velmoro_lua_start:";
constexpr std::string_view kLuaEnd = "velmoro_lua_end";

std::optional<std::string> Between(std::string_view data, std::string_view start,
                                   std::string_view end) {
  const auto s = data.find(start);
  if (s == std::string_view::npos) return std::nullopt;
  const auto from = s + start.size();
  // The end marker is looked for after the start marker, so stray text before the block (even an
  // end marker) cannot cut it.
  const auto e = data.find(end, from);
  if (e == std::string_view::npos) return std::nullopt;
  // The copy lets the result outlive data. Two adjacent markers give an empty string, which is
  // distinct from nullopt.
  return std::string(data.substr(from, e - from));
}

std::string OrThrow(std::optional<std::string> v, std::string_view start) {
  // The message names the start marker even when it is the end marker that is missing.
  if (!v) throw std::runtime_error("reply holds no complete " + std::string(start) + " block");
  return std::move(*v);
}

}  // namespace

std::optional<std::string> HTTPParser::TryParseVelmoroJson(std::string_view data) {
  return Between(data, kJsonStart, kJsonEnd);
}

std::optional<std::string> HTTPParser::TryParseVelmoroLua(std::string_view data) {
  return Between(data, kLuaStart, kLuaEnd);
}

std::string HTTPParser::ParseVelmoroJson(std::string_view data) {
  return OrThrow(TryParseVelmoroJson(data), kJsonStart);
}

std::string HTTPParser::ParseVelmoroLua(std::string_view data) {
  return OrThrow(TryParseVelmoroLua(data), kLuaStart);
}

void HTTPParser::ParseToJson(std::string_view response, const HTTPParserCallback& callback) {
  if (!callback) return;
  const auto amp = response.find('&');
  if (amp == std::string_view::npos) {
    // A reply shorter than seven characters is passed whole.
    callback(std::string(response.substr(0, 7)), std::string());
    return;
  }
  // The search for "=" begins at the "&", so one inside the state is ignored and later ones stay
  // in the value: "a=1&k=b=c" gives "a=1" and "b=c". Without any, as in "ok&k", the value is
  // empty.
  const std::string_view rest = response.substr(amp);
  const auto eq = rest.find('=');
  callback(std::string(response.substr(0, amp)),
           eq == std::string_view::npos ? std::string() : std::string(rest.substr(eq + 1)));
}

}  // namespace orv
