/*
 * Writes a DataInfo as ordered JSON and reads one back; the record is filled locally and returned
 * once its members have passed, so a failed read yields no half-filled result.
 */
#include "engine/resources/data_info.h"

#include <nlohmann/json.hpp>

namespace orv {

nlohmann::ordered_json DataInfo::ToJson() const {
  return {{"priority", priority}, {"md5", md5}, {"version", version}, {"size", size}};
}

std::optional<DataInfo> DataInfo::FromJson(const nlohmann::ordered_json& j, std::string* error) {
  if (!j.is_object()) {
    *error = "entry is not an object";
    return std::nullopt;
  }
  DataInfo info;
  // True means "no type error", not "found": a missing or null member leaves the default, so
  // {"priority": 3} reads as version 0 and size 0.
  auto read_int = [&](const char* key, int32_t& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return true;
    if (!it->is_number_integer()) {
      *error = std::string("member ") + key + " is not an integer";
      return false;
    }
    out = it->get<int32_t>();
    return true;
  };
  if (!read_int("priority", info.priority) || !read_int("version", info.version) ||
      !read_int("size", info.size)) {
    return std::nullopt;
  }
  if (auto it = j.find("md5"); it != j.end() && !it->is_null()) {
    if (!it->is_string()) {
      *error = "member md5 is not a string";
      return std::nullopt;
    }
    info.md5 = it->get<std::string>();
  }
  return info;
}

}  // namespace orv
