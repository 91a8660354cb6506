#pragma once
// One native log agent of the companion library (host/native log manager): a handle that writes
// one category of lines to one file. The first live agent starts a fresh native log manager, the
// last one destroyed tears it down. Owned by QLog, used under QLog's lock.

#include <string>
#include <string_view>

#include "host/native/log_manager.h"

namespace orv {

class LogAgent {
 public:
  LogAgent(const std::string& log_path, const std::string& catagory);
  ~LogAgent();
  LogAgent(const LogAgent&) = delete;
  LogAgent& operator=(const LogAgent&) = delete;

  void print(int log_level, std::string_view str);
  void print(int log_level, int log_catagory, std::string_view str);

  static host::native::LogAgentHandle NewLogAgent() {
    return host::native::LogManager_NewLogAgent();
  }
  static void SetCatagory(host::native::LogAgentHandle logAgent, const std::string& catagory,
                          const std::string& output, bool syn, bool old_file_save);

  host::native::LogAgentHandle m_log_agent = 0;
  static inline int m_cnt = 0;
};

}  // namespace orv
