/*
 * Asks ResService for a resource's read path, load path or bytes on the first call of each getter
 * and keeps the answer in the object. A missing resource is logged once per getter and cached as
 * an empty path or as no bytes, so later calls neither log nor look again.
 */
#include "engine/resources/res_load_info.h"

#include "engine/log/q_log.h"
#include "engine/resources/res_service.h"

namespace orv {

const std::string& ResLoadInfo::GetPathForRead() {
  if (!m_path_for_read) {
    if (!Exist()) {
      QLog::LogError("ResLoadInfo.GetPathForRead  error  res not exist!\tres[{0}]", m_name);
      m_path_for_read.emplace();
    } else {
      m_path_for_read = ResService::Instance().GetFilePathWithVersion(m_name, m_status);
    }
  }
  return *m_path_for_read;
}

const std::string& ResLoadInfo::GetPathForLoadfromfile() {
  if (!m_path_for_loadfromfile) {
    if (!Exist()) {
      QLog::LogError("ResLoadInfo.GetPathForLoadfromfile  error  res not exist!\tres[{0}]", m_name);
      m_path_for_loadfromfile.emplace();
    } else {
      m_path_for_loadfromfile =
          ResService::Instance().GetFilePathWithVersionForLoadFromFile(m_name, m_status);
    }
  }
  return *m_path_for_loadfromfile;
}

const std::optional<std::vector<uint8_t>>& ResLoadInfo::GetData() {
  if (!m_data_done) {
    // The flag is separate from the optional because no bytes is also a final answer; testing
    // m_data alone would repeat a failed read.
    m_data_done = true;
    if (!Exist()) {
      QLog::LogError("ResLoadInfo.GetData  error  res not exist!\tres[{0}]", m_name);
    } else {
      m_data = ResService::Instance().ReadFileWithVersion(m_name, m_status);
    }
  }
  return m_data;
}

std::string ResLoadInfo::ToString() const {
  return "\nres_name:" + m_name + ",\nres_status:" + LocalResourceStatusName(m_status);
}

}  // namespace orv
