#pragma once
// What the stand-in platform knows of the device: the processor (name and logical count, from
// /proc/cpuinfo), the system memory (sysconf), the device model ("<system> <machine>" of uname)
// and the graphics device, which here is the headless one:
//   graphicsDeviceName     "headless"
//   graphicsDeviceVersion  "Headless 1.0"
//   graphicsMemorySize     1024 (MB)
//   supportsImageEffects   true
//   supportsInstancing     false
// The machine is read once, on first use. Tests may set any value (Set) and go back to the
// machine's (Reset). Main thread only.

#include <string>
#include <string_view>

namespace orv::host {

struct SystemInfoValues {
  std::string processorType;
  int processorCount = 1;
  int systemMemorySize = 0;  // MB
  std::string deviceModel;
  std::string graphicsDeviceName = "headless";
  std::string graphicsDeviceVersion = "Headless 1.0";
  int graphicsMemorySize = 1024;  // MB
  bool supportsImageEffects = true;
  bool supportsInstancing = false;
};

class SystemInfo {
 public:
  static const std::string& processorType() { return Values().processorType; }
  static int processorCount() { return Values().processorCount; }
  static int systemMemorySize() { return Values().systemMemorySize; }
  static const std::string& deviceModel() { return Values().deviceModel; }
  static const std::string& graphicsDeviceName() { return Values().graphicsDeviceName; }
  static const std::string& graphicsDeviceVersion() { return Values().graphicsDeviceVersion; }
  static int graphicsMemorySize() { return Values().graphicsMemorySize; }
  static bool supportsImageEffects() { return Values().supportsImageEffects; }
  static bool supportsInstancing() { return Values().supportsInstancing; }

  static const SystemInfoValues& Values();
  // Replaces every value (tests).
  static void Set(SystemInfoValues values);
  // Back to the machine's values.
  static void Reset();

  // The machine as this process sees it.
  static SystemInfoValues ReadMachine();
  // The processor's name (the first "model name", else "Hardware" or "Processor" entry) and the
  // number of "processor" entries of a /proc/cpuinfo text; a count of 0 when there is none.
  struct CpuInfo {
    std::string name;
    int count = 0;
  };
  static CpuInfo ParseCpuInfo(std::string_view text);
};

}  // namespace orv::host
