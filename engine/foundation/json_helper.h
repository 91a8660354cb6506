#pragma once
// Thin calls into nlohmann/json. Untyped data keeps the members in the order they were read
// (ordered_json), so a document written back keeps its order. Reading never throws: malformed
// text is logged and answers nothing. Any thread (logging is thread-safe).

#include <istream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/log/q_log.h"

namespace orv {

class JsonHelper {
 public:
  using JsonData = nlohmann::ordered_json;

  // Indented JSON (4 spaces) of a JSON value or of a type with to_json(nlohmann::json&, ...).
  template <typename T>
  static std::string ToJson(const T& o) {
    if constexpr (std::is_same_v<T, JsonData> || std::is_same_v<T, nlohmann::json>) {
      return o.dump(4);
    } else {
      return nlohmann::json(o).dump(4);
    }
  }

  // A typed object (from_json(const nlohmann::json&, T&)); nothing, logged, when the text does
  // not parse or does not fit.
  template <typename T>
  static std::optional<T> ToObject(std::string_view json) {
    try {
      return nlohmann::json::parse(json).template get<T>();
    } catch (const std::exception& e) {
      QLog::LogError("JsonHelper.ToObject error: {0}", e.what());
      return std::nullopt;
    }
  }
  template <typename T>
  static std::optional<T> ToObject(std::istream& reader) {
    std::ostringstream text;
    text << reader.rdbuf();
    return ToObject<T>(text.str());
  }

  // Untyped data, members in document order; nothing when the text does not parse.
  static std::optional<JsonData> ToObject(std::string_view json);

  // True only when the data is present, is a JSON object and has the key.
  static bool JsonDataContainsKey(const JsonData* data, std::string_view key);
  static bool JsonDataContainsKey(const std::optional<JsonData>& data, std::string_view key) {
    return JsonDataContainsKey(data ? &*data : nullptr, key);
  }
};

}  // namespace orv
