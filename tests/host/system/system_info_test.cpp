/*
 * Checks the cpuinfo parser on fixed texts, then the live figures of the machine against values
 * the test works out itself from /proc and the thread library. Values set by a test replace the
 * machine's until Reset, so the second test resets before reading and again at the end.
 */
#include "host/system/system_info.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace orv::host {
namespace {

TEST(SystemInfo, ReadsTheProcessorFromCpuInfo) {
  struct Case {
    const char* label;
    std::string text;
    std::string name;
    int count;
  };
  // The count is the number of processor records; the name comes from the model name or, without
  // one, from Hardware. Blanks and carriage returns at the end of the name are cut off.
  const Case cases[] = {
      {"x86",
       "processor\t: 0\nmodel name\t: Core i7 \nflags: x\n\nprocessor\t: 1\n"
       "model name\t: Core i7\n",
       "Core i7", 2},
      {"arm without model name",
       "processor : 0\nBogoMIPS : 38.40\nprocessor : 1\n"
       "Hardware : Qualcomm SM8250\n",
       "Qualcomm SM8250", 2},
      {"no trailing newline", "processor\t: 0\r\nmodel name\t: Solo\r", "Solo", 1},
      {"empty", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SystemInfo::CpuInfo info = SystemInfo::ParseCpuInfo(c.text);
    EXPECT_EQ(info.name, c.name);
    EXPECT_EQ(info.count, c.count);
  }
}

// The figures of this machine, read here from /proc on their own: the processors listed in
// /proc/cpuinfo with their model name, and MemTotal of /proc/meminfo in MiB.
TEST(SystemInfo, TheMachineAnswersUntilATestSetsValues) {
  SystemInfo::Reset();
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line, model;
  int processors = 0;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("processor", 0) == 0) ++processors;
    // Only the first model name is kept; later records may repeat it.
    if (model.empty() && line.rfind("model name", 0) == 0) {
      model = line.substr(line.find(':') + 1);
      model.erase(0, model.find_first_not_of(" \t"));
      model.erase(model.find_last_not_of(" \t") + 1);
    }
  }
  if (processors > 0) {
    EXPECT_EQ(SystemInfo::processorCount(), processors);
  } else {
    // hardware_concurrency may return 0 when it can't tell, hence the floor of 1.
    EXPECT_EQ(SystemInfo::processorCount(),
              std::max(1, static_cast<int>(std::thread::hardware_concurrency())));
  }
  if (!model.empty()) {
    EXPECT_EQ(SystemInfo::processorType(), model);
  } else {
    EXPECT_FALSE(SystemInfo::processorType().empty());
  }
  std::ifstream meminfo("/proc/meminfo");
  long long total_kb = 0;
  while (std::getline(meminfo, line)) {
    // Skips the 9 characters of the label; stoll passes over the blanks and stops before kB.
    // 16384000 kB would become 16000 MiB below.
    if (line.rfind("MemTotal:", 0) == 0) total_kb = std::stoll(line.substr(9));
  }
  ASSERT_GT(total_kb, 0);
  EXPECT_NEAR(SystemInfo::systemMemorySize(), total_kb / 1024, 2);
  EXPECT_EQ(SystemInfo::graphicsDeviceName(), "headless");
  EXPECT_FALSE(SystemInfo::supportsInstancing());
  SystemInfoValues v;
  v.systemMemorySize = 512;
  v.supportsImageEffects = false;
  SystemInfo::Set(v);
  EXPECT_EQ(SystemInfo::systemMemorySize(), 512);
  EXPECT_FALSE(SystemInfo::supportsImageEffects());
  SystemInfo::Reset();
  EXPECT_NE(SystemInfo::systemMemorySize(), 512);
}

}  // namespace
}  // namespace orv::host
