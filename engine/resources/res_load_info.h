#pragma once
// The resource store's answer for one path, handed to the bundle and resource loaders: the
// normalised name, the status at creation, and the read path, load-from-file path and bytes,
// each computed on first use and cached. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/resources/local_resource_status.h"

namespace orv {

class ResLoadInfo {
 public:
  ResLoadInfo(std::string name, LocalResourceStatus status)
      : m_name(std::move(name)), m_status(status) {}

  bool Exist() const { return m_status != LocalResourceStatus::RESOURCE_NOT_FOUND; }
  // Empty for a missing resource (logged as an error).
  const std::string& GetPathForRead();
  const std::string& GetPathForLoadfromfile();
  // None for a missing resource (logged as an error).
  const std::optional<std::vector<uint8_t>>& GetData();
  std::string ToString() const;

  std::string m_name;
  LocalResourceStatus m_status;

 private:
  std::optional<std::string> m_path_for_read;
  std::optional<std::string> m_path_for_loadfromfile;
  std::optional<std::vector<uint8_t>> m_data;
  bool m_data_done = false;
};

}  // namespace orv
