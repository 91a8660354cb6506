#pragma once
// The native companion library's log manager, as the engine's logger uses it: agents that each
// write one category of lines to a log file. Agents on the same path share one file; the first
// opener of a path in a manager's lifetime truncates it unless old_file_save is set. A line is
// "[yyyy-MM-dd HH:mm:ss] Category (level): text". With syn set every line is flushed at once.
// Callable from any thread (one lock inside). Results are 0 on success, -1 for an unknown or
// stopped agent, as the native library answers; callers do not examine them.

#include <cstdint>

namespace orv::host::native {

enum LogLevel {
  LL_CRITICAL = 0,
  LL_ERROR = 1,
  LL_MAINTANCE = 2,
  LL_WARNING = 3,
  LL_INFO = 4,
  LL_DEBUG = 5,
  LL_COUNT = 6,
};

using LogAgentHandle = std::intptr_t;

LogAgentHandle LogManager_NewLogAgent();
int LogManager_Init(LogAgentHandle agent);
int LogManager_SetCatagory(LogAgentHandle agent, const char* catagory, const char* path, int syn,
                           int old_file_save);
// text is zero-terminated; a length of 0 means "up to the terminator".
int LogManager_print2(LogAgentHandle agent, int level, const char* text, int length);
// Lines of a numbered sub-category (the number is written in the line).
int LogManager_print3(LogAgentHandle agent, int level, int catagory, const unsigned char* bytes,
                      int count);
int LogManager_Stop(LogAgentHandle agent);
// Stops every agent and closes every file; the next agent starts a fresh manager.
int LogManager_Destroy();

// Number of live agents (tests).
int LogManager_AgentCount();

}  // namespace orv::host::native
