#include "engine/platform/x_device.h"

#include <sys/utsname.h>
#include <unistd.h>

#include "engine/core/common_proxy.h"
#include "engine/core/q_log.h"
#include "engine/platform/platform_sdk.h"

namespace orv {

std::string XDevice::getChannelId() { return PlatformSDK::Instance().CallPlatformFunc(3, "", 0); }

std::string XDevice::getDeviceModel() {
  struct utsname u {};
  if (::uname(&u) != 0) return "unknown";
  return std::string(u.sysname) + " " + u.machine;
}

bool XDevice::IsIos512M() {
  if (ios512_state_ < 0) {
    bool small = false;
    if (CommonProxy::GetPlatForm() == "ios") {
      long pages = ::sysconf(_SC_PHYS_PAGES);
      long size = ::sysconf(_SC_PAGESIZE);
      double mb = static_cast<double>(pages) * static_cast<double>(size) / 1024.0 / 1024.0;
      small = pages > 0 && mb <= 512.0;
      if (small) QLog::Log("IsIos512M: system memory {0} MB", static_cast<int>(mb));
    }
    ios512_state_ = small ? 1 : 0;
  }
  return ios512_state_ == 1;
}

}  // namespace orv
