/*
 * Wraps a native log agent handle: the constructor creates, initialises and configures it, the
 * print calls write through it, and the destructor stops it. The shared count m_cnt decides when
 * the whole native manager is destroyed. It is a plain int, so construction and destruction must
 * be serialised by the owner.
 */
#include "engine/log/log_agent.h"

namespace orv {

LogAgent::LogAgent(const std::string& log_path, const std::string& catagory) {
  if (m_cnt == 0) host::native::LogManager_Destroy();
  m_log_agent = NewLogAgent();
  host::native::LogManager_Init(m_log_agent);
  SetCatagory(m_log_agent, catagory, log_path, true, false);
  ++m_cnt;
}

LogAgent::~LogAgent() {
  host::native::LogManager_Stop(m_log_agent);
  m_log_agent = 0;
  --m_cnt;
  if (m_cnt <= 0) host::native::LogManager_Destroy();
}

void LogAgent::print(int log_level, std::string_view str) {
  std::string z(str);  // the native side reads a zero-terminated string
  host::native::LogManager_print2(m_log_agent, log_level, z.c_str(), 0);
}

// Passes pointer and length, so this text needs no terminator and no copy, unlike the overload
// above.
void LogAgent::print(int log_level, int log_catagory, std::string_view str) {
  host::native::LogManager_print3(m_log_agent, log_level, log_catagory,
                                  reinterpret_cast<const unsigned char*>(str.data()),
                                  static_cast<int>(str.size()));
}

void LogAgent::SetCatagory(host::native::LogAgentHandle logAgent, const std::string& catagory,
                           const std::string& output, bool syn, bool old_file_save) {
  host::native::LogManager_SetCatagory(logAgent, catagory.c_str(), output.c_str(), syn ? 1 : 0,
                                       old_file_save ? 1 : 0);
}

}  // namespace orv
