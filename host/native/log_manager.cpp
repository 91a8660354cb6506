/*
 * Keeps a table of agents and a table of files keyed by path, both in one Manager behind a mutex.
 * A new handle accepts no text until LogManager_SetCatagory gives it a path, and the file is
 * opened by the first line written. LogManager_Stop closes it when the count of agents on that
 * path runs out, and LogManager_Destroy clears everything. The Manager's own methods take no lock,
 * so they must be called with mu held.
 */
#include "host/native/log_manager.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace orv::host::native {
namespace {

const char* LevelName(int level) {
  static const char* kNames[] = {"Critical", "Error", "Maintance", "Warn",
                                 "Info",     "Debug", "Count"};
  return level >= 0 && level <= 6 ? kNames[level] : "Info";
}

// users counts the agents configured for the path, not the writers, so f can be null while users
// is above zero.
struct SharedFile {
  std::FILE* f = nullptr;
  int users = 0;
};

struct Agent {
  std::string category;
  std::string path;
  bool syn = true;
  bool old_file_save = false;
  bool configured = false;
};

struct Manager {
  std::mutex mu;
  LogAgentHandle next = 1;
  std::map<LogAgentHandle, Agent> agents;
  std::map<std::string, SharedFile> files;
  std::set<std::string> opened_once;  // paths opened since the manager started

  std::FILE* Open(Agent& a) {
    SharedFile& sf = files[a.path];
    if (sf.f == nullptr) {
      // Only the first open of a path may truncate. If the file is closed and opened again in the
      // same lifetime it is appended to, which keeps the earlier lines.
      bool truncate = !a.old_file_save && !opened_once.count(a.path);
      sf.f = std::fopen(a.path.c_str(), truncate ? "wb" : "ab");
      opened_once.insert(a.path);
    }
    return sf.f;
  }
  void Write(Agent& a, int level, std::string_view category, std::string_view text) {
    // Opened lazily at the first line, so an agent that never writes leaves the file alone.
    std::FILE* f = Open(a);
    if (f == nullptr) return;
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    // The explicit lengths are needed because a string_view need not end in a terminator. Output
    // still stops at a zero byte inside the text.
    std::fprintf(f, "[%s] %.*s (%s): %.*s\n", stamp, static_cast<int>(category.size()),
                 category.data(), LevelName(level), static_cast<int>(text.size()), text.data());
    // Without syn the line stays in the stdio buffer until that fills or the file is closed.
    if (a.syn) std::fflush(f);
  }
  void CloseAll() {
    for (auto& [path, sf] : files) {
      if (sf.f) std::fclose(sf.f);
    }
    files.clear();
    agents.clear();
    opened_once.clear();
  }
};

Manager& M() {
  static Manager* m = new Manager();  // lives to process end; worker threads may log late
  return *m;
}

}  // namespace

LogAgentHandle LogManager_NewLogAgent() {
  std::lock_guard<std::mutex> g(M().mu);
  // Handles count up and are not reused, even after LogManager_Destroy, so a stale handle stays
  // unknown instead of reaching another agent.
  LogAgentHandle h = M().next++;
  M().agents[h] = Agent{};
  return h;
}

// Creates nothing and only reports whether the handle is known.
int LogManager_Init(LogAgentHandle agent) {
  std::lock_guard<std::mutex> g(M().mu);
  return M().agents.count(agent) ? 0 : -1;
}

int LogManager_SetCatagory(LogAgentHandle agent, const char* catagory, const char* path, int syn,
                           int old_file_save) {
  std::lock_guard<std::mutex> g(M().mu);
  auto it = M().agents.find(agent);
  if (it == M().agents.end() || path == nullptr) return -1;
  Agent& a = it->second;
  // Gives back the count on the old path, so it must run before a.path is overwritten.
  if (a.configured) M().files[a.path].users--;
  a.category = catagory ? catagory : "";
  a.path = path;
  a.syn = syn != 0;
  a.old_file_save = old_file_save != 0;
  a.configured = true;
  M().files[a.path].users++;
  return 0;
}

int LogManager_print2(LogAgentHandle agent, int level, const char* text, int length) {
  if (text == nullptr) return -1;
  std::lock_guard<std::mutex> g(M().mu);
  auto it = M().agents.find(agent);
  if (it == M().agents.end() || !it->second.configured) return -1;
  // A negative length is treated like 0 and measures up to the terminator.
  size_t n = length > 0 ? static_cast<size_t>(length) : std::strlen(text);
  M().Write(it->second, level, it->second.category, std::string_view(text, n));
  return 0;
}

int LogManager_print3(LogAgentHandle agent, int level, int catagory, const unsigned char* bytes,
                      int count) {
  if (bytes == nullptr || count < 0) return -1;
  std::lock_guard<std::mutex> g(M().mu);
  auto it = M().agents.find(agent);
  if (it == M().agents.end() || !it->second.configured) return -1;
  // Category "Net" with number 3 is written as "Net#3".
  std::string cat = it->second.category + "#" + std::to_string(catagory);
  M().Write(it->second, level, cat,
            std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count)));
  return 0;
}

int LogManager_Stop(LogAgentHandle agent) {
  std::lock_guard<std::mutex> g(M().mu);
  auto it = M().agents.find(agent);
  if (it == M().agents.end()) return -1;
  if (it->second.configured) {
    SharedFile& sf = M().files[it->second.path];
    // The map entry stays with a null f, so a later agent on this path opens the file again.
    if (--sf.users <= 0 && sf.f) {
      std::fclose(sf.f);
      sf.f = nullptr;
    }
  }
  M().agents.erase(it);
  return 0;
}

int LogManager_Destroy() {
  std::lock_guard<std::mutex> g(M().mu);
  // Also forgets which paths were opened, so the next first open of a path may truncate it again.
  M().CloseAll();
  return 0;
}

int LogManager_AgentCount() {
  std::lock_guard<std::mutex> g(M().mu);
  return static_cast<int>(M().agents.size());
}

}  // namespace orv::host::native
