#include "host/system/system_info.h"

#include <string>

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

TEST(SystemInfo, TheMachineAnswersUntilATestSetsValues) {
  SystemInfo::Reset();
  EXPECT_GE(SystemInfo::processorCount(), 1);
  EXPECT_GT(SystemInfo::systemMemorySize(), 0);
  EXPECT_FALSE(SystemInfo::processorType().empty());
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
