/*
 * Answers the scripts' questions about the device and passes their requests on, mostly as one-line
 * forwards to Plinth3DHelper, the SDK bridge, host services and ClientInfo. Little is held here:
 * the main exception is the cached IsIos512M answer in the static touchFunCnt. CreateDictionary
 * and IsFileExist work on the file system directly and turn its errors into a false result.
 */
#include "engine/platform/x_device.h"

#include <filesystem>
#include <system_error>

#include "engine/core/client_info.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/instance_registry.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "engine/platform/hard_ware_quality.h"
#include "engine/platform/platform_msg_handler.h"
#include "engine/platform/platform_sdk.h"
#include "engine/platform/plinth3d_helper.h"
#include "engine/resources/res_service.h"
#include "host/files/app_paths.h"
#include "host/screen/handheld.h"
#include "host/system/system_info.h"

namespace orv {

std::string XDevice::getDeviceId() { return Plinth3DHelper::getDeviceId(); }
std::string XDevice::getSingleDeviceId() { return Plinth3DHelper::getSingleDeviceId(); }
std::string XDevice::getChannelId() { return PlatformSDK::Instance().CallPlatformFunc(3, "", 0); }
float XDevice::getNativeHeapSize() { return Plinth3DHelper::getNativeHeapSize(); }
float XDevice::getNativeHeapFreeSize() { return Plinth3DHelper::getNativeHeapFreeSize(); }
bool XDevice::isWifiConnected() { return Plinth3DHelper::isWifiConnected(); }
bool XDevice::is2GConnected() { return Plinth3DHelper::is2GConnected(); }
bool XDevice::is3GConnected() { return Plinth3DHelper::is3GConnected(); }
bool XDevice::is4GConnected() { return Plinth3DHelper::is4GConnected(); }
void XDevice::jumpToLink(const std::string& url) { Plinth3DHelper::jumpToLink(url); }
std::string XDevice::getMacAddress() { return Plinth3DHelper::getMacAddress(); }
std::string XDevice::getSdkVersion() { return Plinth3DHelper::getSdkVersion(); }
std::string XDevice::getDeviceSystemInfo() { return Plinth3DHelper::getDeviceSystemInfo(); }
std::string XDevice::getDeviceModel() { return host::SystemInfo::deviceModel(); }
double XDevice::getScreenInches() { return Plinth3DHelper::getScreenInches(); }
int XDevice::getDPI() { return Plinth3DHelper::getDPI(); }

// The trailing slash lets callers append a file name directly.
std::string XDevice::getCachePath() { return host::AppPaths::temporaryCachePath() + "/"; }

// Goes through the same helper as CreateDictionary, so both resolve a relative name to the same
// place.
std::string XDevice::getWriteablePath(const std::string& path) {
  return Util::GetWritablePath(path);
}

bool XDevice::IsFileExist(const std::string& file) {
  std::error_code ec;
  // An empty name is rejected first. The error_code overload does not throw on a file-system error
  // but returns false, so false can also mean that the path could not be examined.
  return !file.empty() && std::filesystem::exists(file, ec);
}

std::string XDevice::GetPackageName() { return Plinth3DHelper::getPackageName(); }
int XDevice::GetLocalResVersion() { return ClientInfo::localResVersion(); }
int XDevice::GetResLevel() { return ClientInfo::ResLevel(); }
void XDevice::SetResLevel(int level) { ClientInfo::SetResLevel(level); }
void XDevice::StartSlienceDownload(int threads) {
  ResService::Instance().StartDownLoadResSilence(threads);
}
std::string XDevice::GetManufacturer() { return Plinth3DHelper::getManufacturer(); }
void XDevice::CopyToClipBoard(const std::string& text) { Plinth3DHelper::copyToClipBoard(text); }
std::string XDevice::GetTextFormClipBoard() { return Plinth3DHelper::getTextFormClipBoard(); }
int XDevice::GetBatteryLevel() { return Plinth3DHelper::getBatteryLevel(); }

void XDevice::UpdateLibrary(const std::string& file) {
  QLog::Log("UpdatePhoto begin");
  Plinth3DHelper::UpdateLibrary(file);
}

std::string XDevice::GetPlatForm() { return CommonProxy::GetPlatForm(); }

void XDevice::Vibrate() { host::Handheld::Vibrate(); }

// The two modes are cast without a range check, so callers must pass numbers that the host enums
// define.
void XDevice::PlayMovie(const std::string& path, const host::Color& background, int controlMode,
                        int scalingMode) {
  host::Handheld::PlayFullScreenMovie(path, background,
                                      static_cast<host::FullScreenMovieControlMode>(controlMode),
                                      static_cast<host::FullScreenMovieScalingMode>(scalingMode));
}

// Any non-zero touchFunCnt is taken as the answer, and only 1 means yes, so a value written by a
// script also counts.
bool XDevice::IsIos512M() {
  if (touchFunCnt != 0) return touchFunCnt == 1;
  // Registered on the computing path so that the cache can be reset even when the Lua binding has
  // not run.
  InstanceRegistry::Register(&ResetState);
  const std::string platform = CommonProxy::GetPlatForm();
  // The limit is inclusive: on "ios", 512 gives true and 513 gives false.
  if (platform != "ios" || HardWareQuality::systemMemorySize > 512) {
    touchFunCnt = 3;
    return false;
  }
  QLog::Log("Device is iOS 512M ,platform = {0}, systemMemorySize = {1}", platform,
            HardWareQuality::systemMemorySize);
  touchFunCnt = 1;
  return true;
}

// Prepares the folder for a file without creating the file itself: "a/b/c.txt" needs the directory
// "a/b" under the writable root. A folder that already exists counts as success.
bool XDevice::CreateDictionary(const std::string& file) {
  const std::string path = Util::GetWritablePath(file);
  std::string reason;
  // The check runs on the name as given, before any directory is made; the resolved path serves
  // only the log message here.
  if (!Util::IsSafeResourcePath(file, &reason)) {
    QLog::LogError("CreateDirectory error   file[{0}]    error[{1}]", path, reason);
    return false;
  }
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A missing directory is not an error for exists, so ec stays clear. If create_directories runs,
  // it overwrites ec, and the test below sees the result of the last call made. A path without a
  // parent skips both and succeeds.
  if (!parent.empty() && !std::filesystem::exists(parent, ec)) {
    std::filesystem::create_directories(parent, ec);
  }
  if (ec) {
    QLog::LogError("CreateDirectory error   file[{0}]    error[{1}]", path, ec.message());
    return false;
  }
  return true;
}

void XDevice::PostUploadLog(const std::string& platUserName) {
  // Without a receiver the request is dropped silently.
  if (auto receiver = PlatformMsgHandler::GetInstance()) receiver->StartPostUpload(platUserName);
}

}  // namespace orv
