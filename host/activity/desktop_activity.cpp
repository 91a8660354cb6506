#include "host/activity/desktop_activity.h"

#include <cstdio>
#include <thread>

#include <sys/statvfs.h>
#include <unistd.h>

namespace orv::host {
namespace {

std::string Describe(std::string_view name, const ActivityArgs& args, const ActivityValue& answer) {
  std::string line = "[DesktopActivity] " + std::string(name) + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) line += ", ";
    line += ToText(args[i]);
  }
  return line + ") -> " + ToText(answer);
}

int32_t IntArg(const ActivityArgs& args, size_t i) {
  if (i < args.size()) {
    if (auto* v = std::get_if<int32_t>(&args[i])) return *v;
  }
  return 0;
}

int64_t AvailableMemory() {
  long pages = ::sysconf(_SC_AVPHYS_PAGES);
  long size = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? static_cast<int64_t>(pages) * size : 0;
}

int64_t FreeDiskBytes() {
  struct statvfs s {};
  if (::statvfs("/", &s) != 0) return 0;
  return static_cast<int64_t>(s.f_bavail) * static_cast<int64_t>(s.f_frsize);
}

}  // namespace

ActivityValue DesktopActivity::Call(std::string_view method, const ActivityArgs& args) {
  ActivityValue answer = Answer(method, args);
  Log(Describe(method, args, answer));
  return answer;
}

ActivityValue DesktopActivity::CallStatic(std::string_view class_name, std::string_view method,
                                          const ActivityArgs& args) {
  Log(Describe(std::string(class_name) + "." + std::string(method), args, {}));
  return {};
}

ActivityValue DesktopActivity::Answer(std::string_view m, const ActivityArgs& args) {
  if (m == "getNumberOfCPUCores") {
    unsigned n = std::thread::hardware_concurrency();
    return static_cast<int32_t>(n ? n : 1);
  }
  if (m == "getCPUMaxFreqKHz") return int32_t{2000000};
  if (m == "getNativeHeapAllocateSize" || m == "getNativeHeapFreeSize" || m == "getNativeHeapSize")
    return int64_t{0};
  if (m == "getVailMemory") return AvailableMemory();
  if (m == "getSdcardRootPath") return std::string();
  if (m == "getSDCardAvailaleSize") return FreeDiskBytes();
  if (m == "checkSDCardUsable" || m == "isWifiConnected") return true;
  if (m == "is2GConnected" || m == "is3GConnected" || m == "is4GConnected") return false;
  if (m == "getScreenWidth" || m == "getScreenMetricsWidth") return 1280.0f;
  if (m == "getScreenHeight" || m == "getScreenMetricsHeight") return 720.0f;
  if (m == "getScreenInches") return 5.5f;
  if (m == "getDPI") return int32_t{267};
  if (m == "getMacAddress") return std::string("00:00:00:00:00:00");
  if (m == "getSdkVersion") return std::string("0");
  if (m == "getAndroidVersion") return std::string("desktop");
  if (m == "getDeviceModel") return std::string("desktop");
  if (m == "getOsType" || m == "getSingleOsType") return std::string("desktop-device");
  if (m == "getPkgName") return std::string("orv.desktop");
  if (m == "getManufacturer") return std::string("orv");
  if (m == "GetBatteryLevel") return int32_t{100};
  if (m == "IsFileExist") return false;
  if (m == "copyToClipBoard") {
    if (!args.empty()) {
      if (auto* s = std::get_if<std::string>(&args[0])) clipboard_ = *s;
    }
    return {};
  }
  if (m == "getTextFormClipBoard") return clipboard_;
  if (m == "getStaticMsg") {
    switch (IntArg(args, 0)) {
      case 1:
        return std::string("desktop");
      case 2:
        return std::string("orv.desktop");
      default:
        return std::string();
    }
  }
  if (m == "CallPlatformFunc") return std::string(IntArg(args, 0) == 3 ? "desktop" : "");
  return {};
}

void DesktopActivity::Log(const std::string& line) const {
  if (sink_) {
    sink_(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace orv::host
