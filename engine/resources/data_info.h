#pragma once
// One file of a download list: its queue priority, expected MD5 (hexadecimal), the resource
// version to fetch and its size in bytes. In JSON an object with the members "priority", "md5",
// "version" and "size".

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace orv {

struct DataInfo {
  int32_t priority = 0;
  std::string md5;
  int32_t version = 0;
  int32_t size = 0;
  // False only for a version list whose MD5 the configuration reply left out: it is fetched
  // without a check. Not part of the JSON form.
  bool check_md5 = true;

  nlohmann::ordered_json ToJson() const;
  // None (with the reason) for a value that is not an object or whose members have other types;
  // absent members keep their defaults.
  static std::optional<DataInfo> FromJson(const nlohmann::ordered_json& j, std::string* error);
};

}  // namespace orv
