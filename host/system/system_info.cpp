/*
 * Collects the device's values from /proc/cpuinfo, uname and sysconf and caches them in one
 * optional. Values fills it on first use, Set overwrites it and Reset empties it, so the next read
 * queries the machine again. Each source that fails has a fallback, so ReadMachine returns a
 * complete set of values in any case.
 */
#include "host/system/system_info.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include <sys/utsname.h>
#include <unistd.h>

namespace orv::host {
namespace {

std::optional<SystemInfoValues>& Current() {
  static std::optional<SystemInfoValues> values;
  return values;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The carriage return is trimmed as well, so text with CRLF line ends parses the same.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

// Two "processor" lines followed each by "model name : X" give a count of 2 and the name X. Keys
// are case-sensitive: "processor" counts a CPU, while "Processor" offers a name.
SystemInfo::CpuInfo SystemInfo::ParseCpuInfo(std::string_view text) {
  CpuInfo info;
  std::string fallback;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline empties the text, which ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, colon));
    const std::string_view value = Trim(line.substr(colon + 1));
    if (key == "processor") {
      ++info.count;
    } else if (key == "model name" && info.name.empty()) {
      info.name = value;
    } else if ((key == "Hardware" || key == "Processor") && fallback.empty()) {
      fallback = value;
    }
  }
  // Applied after the loop, so a "model name" wins wherever it stands in the text.
  if (info.name.empty()) info.name = std::move(fallback);
  return info;
}

SystemInfoValues SystemInfo::ReadMachine() {
  SystemInfoValues v;
  std::ifstream in("/proc/cpuinfo");
  std::ostringstream text;
  text << in.rdbuf();
  CpuInfo cpu = ParseCpuInfo(text.str());
  struct utsname u {};
  const bool named = ::uname(&u) == 0;
  v.processorType = !cpu.name.empty() ? cpu.name : named ? u.machine : "unknown";
  // hardware_concurrency may return 0 when it can't tell, hence the lower bound of 1 below.
  v.processorCount =
      cpu.count > 0 ? cpu.count : static_cast<int>(std::thread::hardware_concurrency());
  if (v.processorCount < 1) v.processorCount = 1;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  // sysconf returns -1 on failure, and the size then stays 0. Otherwise 2097152 pages of 4096
  // bytes give 8192 MB, multiplied as long long before the division.
  if (pages > 0 && page_size > 0) {
    v.systemMemorySize =
        static_cast<int>(static_cast<long long>(pages) * page_size / (1024 * 1024));
  }
  v.deviceModel = named ? std::string(u.sysname) + " " + u.machine : "unknown";
  return v;
}

// The reference points into the cache: after Set it shows the new values, and Reset ends its life.
const SystemInfoValues& SystemInfo::Values() {
  auto& values = Current();
  if (!values) values = ReadMachine();
  return *values;
}

void SystemInfo::Set(SystemInfoValues values) { Current() = std::move(values); }

void SystemInfo::Reset() { Current().reset(); }

}  // namespace orv::host
