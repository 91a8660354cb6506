#include "engine/platform/x_device.h"

#include <filesystem>
#include <system_error>

#include <sys/utsname.h>
#include <unistd.h>

#include "engine/core/client_info.h"
#include "engine/core/common_proxy.h"
#include "engine/core/q_log.h"
#include "engine/foundation/util.h"
#include "engine/platform/platform_sdk.h"
#include "engine/platform/plinth3d_helper.h"
#include "host/files/app_paths.h"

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

bool XDevice::isWifiConnected() { return Plinth3DHelper::isWifiConnected(); }
bool XDevice::is2GConnected() { return Plinth3DHelper::is2GConnected(); }
bool XDevice::is3GConnected() { return Plinth3DHelper::is3GConnected(); }
bool XDevice::is4GConnected() { return Plinth3DHelper::is4GConnected(); }

std::string XDevice::getCachePath() { return host::AppPaths::temporaryCachePath() + "/"; }

std::string XDevice::getWriteablePath(const std::string& path) {
  return Util::GetWritablePath(path);
}

bool XDevice::IsFileExist(const std::string& file) {
  std::error_code ec;
  return !file.empty() && std::filesystem::exists(file, ec);
}

int XDevice::GetLocalResVersion() { return ClientInfo::localResVersion(); }
int XDevice::GetResLevel() { return ClientInfo::ResLevel(); }
void XDevice::SetResLevel(int level) { ClientInfo::SetResLevel(level); }
std::string XDevice::GetPlatForm() { return CommonProxy::GetPlatForm(); }

}  // namespace orv
