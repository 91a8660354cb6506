/*
 * Parses untyped JSON without exceptions and checks for keys.
 */
#include "engine/foundation/json_helper.h"

namespace orv {

std::optional<JsonHelper::JsonData> JsonHelper::ToObject(std::string_view json) {
  // With exceptions off, a parse failure comes back as a discarded value, hence the check before
  // returning.
  JsonData data = JsonData::parse(json, nullptr, /*allow_exceptions=*/false);
  if (data.is_discarded()) {
    QLog::LogError("JsonHelper.ToObject error: malformed JSON ({0} bytes)", json.size());
    return std::nullopt;
  }
  return data;
}

bool JsonHelper::JsonDataContainsKey(const JsonData* data, std::string_view key) {
  return data != nullptr && data->is_object() && data->contains(key);
}

}  // namespace orv
