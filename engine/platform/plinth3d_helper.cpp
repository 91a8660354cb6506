/*
 * Answers questions about the device and performs small system actions by calling host activity
 * methods by name. Each query asks the activity anew, since nothing is cached here, and exceptions
 * from those calls are not caught. The method name in the string is what selects the activity's
 * code, and it does not always match the C++ name. Packaged files take another route:
 * readBytesFromAssets calls a native library whose two functions are looked up on first use and
 * copies the library's buffer into a vector.
 */
#include "engine/platform/plinth3d_helper.h"

#include <cstring>
#include <stdexcept>

#include "engine/log/q_log.h"
#include "host/activity/host_activity.h"
#include "host/native/entry_points.h"

namespace orv {

using host::Activity;

int Plinth3DHelper::getNumberOfCPUCores() { return Activity::CallInt("getNumberOfCPUCores"); }
int Plinth3DHelper::getCPUMaxFreqKHz() { return Activity::CallInt("getCPUMaxFreqKHz"); }
float Plinth3DHelper::getNativeHeapAllocateSize() {
  // The activity returns a 64-bit byte count, and BytesToMiB turns it into the float the callers
  // see. The other heap queries and memory_vail do the same.
  return BytesToMiB(Activity::CallLong("getNativeHeapAllocateSize"));
}
float Plinth3DHelper::getNativeHeapFreeSize() {
  return BytesToMiB(Activity::CallLong("getNativeHeapFreeSize"));
}
float Plinth3DHelper::getNativeHeapSize() {
  return BytesToMiB(Activity::CallLong("getNativeHeapSize"));
}
float Plinth3DHelper::memory_vail() { return BytesToMiB(Activity::CallLong("getVailMemory")); }
std::string Plinth3DHelper::getSdcardRootPath() {
  return Activity::CallString("getSdcardRootPath");
}
int64_t Plinth3DHelper::getSDCardAvailaleSize() {
  // Returned as the activity gives it, without the BytesToMiB step of the memory queries, so the
  // two kinds of figure cannot be compared directly.
  return Activity::CallLong("getSDCardAvailaleSize");
}
bool Plinth3DHelper::checkSDCardUsable() { return Activity::CallBool("checkSDCardUsable"); }
// Each of the four network checks is its own activity call, and nothing here makes them exclude
// one another. StartPostUpload therefore asks all four and settles the order itself.
bool Plinth3DHelper::isWifiConnected() { return Activity::CallBool("isWifiConnected"); }
bool Plinth3DHelper::is2GConnected() { return Activity::CallBool("is2GConnected"); }
bool Plinth3DHelper::is3GConnected() { return Activity::CallBool("is3GConnected"); }
bool Plinth3DHelper::is4GConnected() { return Activity::CallBool("is4GConnected"); }
// This goes to the activity's "openLink", while openURL below goes to "openURL": two separate
// methods that must not be merged on the strength of their C++ names.
void Plinth3DHelper::jumpToLink(const std::string& url) { Activity::CallVoid("openLink", {url}); }
float Plinth3DHelper::getScreenWidth() { return Activity::CallFloat("getScreenWidth"); }
float Plinth3DHelper::getScreenHeight() { return Activity::CallFloat("getScreenHeight"); }
host::Vector2 Plinth3DHelper::getScreenSize() {
  // Width and height come from two calls, width first, so the pair is not read in one step.
  const float width = getScreenWidth();
  return {width, getScreenHeight()};
}
float Plinth3DHelper::getScreenMetricsWidth() {
  return Activity::CallFloat("getScreenMetricsWidth");
}
float Plinth3DHelper::getScreenMetricsHeight() {
  return Activity::CallFloat("getScreenMetricsHeight");
}
host::Vector2 Plinth3DHelper::getScreenPhysicsSize() {
  // Built like getScreenSize but from the metrics calls, so the two sizes need not be equal.
  const float width = getScreenMetricsWidth();
  return {width, getScreenMetricsHeight()};
}
float Plinth3DHelper::getScreenInches() { return Activity::CallFloat("getScreenInches"); }
int Plinth3DHelper::getDPI() { return Activity::CallInt("getDPI"); }
std::string Plinth3DHelper::getMacAddress() { return Activity::CallString("getMacAddress"); }
std::string Plinth3DHelper::getSdkVersion() { return Activity::CallString("getSdkVersion"); }
std::string Plinth3DHelper::getAndroidVersion() {
  return Activity::CallString("getAndroidVersion");
}
std::string Plinth3DHelper::getDeviceModel() { return Activity::CallString("getDeviceModel"); }
// The activity method is "getOsType", and "getSingleOsType" for the next one. Changing the strings
// to match the C++ names would call a different method.
std::string Plinth3DHelper::getDeviceId() { return Activity::CallString("getOsType"); }
std::string Plinth3DHelper::getSingleDeviceId() { return Activity::CallString("getSingleOsType"); }
bool Plinth3DHelper::IsFileExist(const std::string& path) {
  return Activity::CallBool("IsFileExist", {path});
}
std::string Plinth3DHelper::getPackageName() { return Activity::CallString("getPkgName"); }
void Plinth3DHelper::showProgress(const std::string& msg) {
  Activity::CallVoid("showProgress", {msg});
}
void Plinth3DHelper::closeProgress() { Activity::CallVoid("closeProgress"); }

void Plinth3DHelper::openURL(const std::string& url) { Activity::CallVoid("openURL", {url}); }

void Plinth3DHelper::popUpdateAlertView(const std::string& title, const std::string& message,
                                        const std::string& okString,
                                        const std::string& cancelString, const std::string& url) {
  Activity::CallVoid("popUpdateAlertView", {title, message, okString, cancelString, url});
}

bool Plinth3DHelper::popConfirmAlertView(const std::string& message) {
  // The answer is the return value of the activity call itself; popUpdateAlertView above reports
  // nothing back.
  return Activity::CallBool("popConfirmAlertView", {message});
}

std::string Plinth3DHelper::getManufacturer() { return Activity::CallString("getManufacturer"); }
void Plinth3DHelper::copyToClipBoard(const std::string& text) {
  Activity::CallVoid("copyToClipBoard", {text});
}
std::string Plinth3DHelper::getTextFormClipBoard() {
  return Activity::CallString("getTextFormClipBoard");
}
// The activity's name starts with a capital G here, unlike the other getters.
int Plinth3DHelper::getBatteryLevel() { return Activity::CallInt("GetBatteryLevel"); }
void Plinth3DHelper::openCrashReport() { Activity::CallVoid("openCrashReport"); }
void Plinth3DHelper::InitBugly(const std::string& appId) {
  Activity::CallVoid("Bugly_Init", {appId});
  // Logged after the call, so the line is missing if the activity call threw.
  QLog::Log("Bugly_Init: {0}", appId);
}
void Plinth3DHelper::UpdateLibrary(const std::string& fileName) {
  Activity::CallVoid("updatePhoto", {fileName});
}

namespace {

// libZenAssets, bound on first use.
host::native::EntryPoint<int(const char*, void**)> load_assets_bytes("libZenAssets",
                                                                     "LoadAssetsBytes");
// The function types are written by hand and must match the library's, as the compiler cannot
// check them. A buffer from LoadAssetsBytes goes back through this function, not through free or
// delete.
host::native::EntryPoint<void(void*)> release_bytes("libZenAssets", "ReleaseBytes");

template <typename Fn>
Fn* Bound(host::native::EntryPoint<Fn>& entry) {
  Fn* fn = entry.Get();
  // Turns a failed lookup into an exception naming the library and the symbol, so callers never
  // hold a null function pointer.
  if (fn == nullptr) {
    throw std::runtime_error(std::string(entry.library()) + " has no entry point " +
                             entry.symbol());
  }
  return fn;
}

}  // namespace

std::optional<std::vector<uint8_t>> Plinth3DHelper::readBytesFromAssets(const std::string& path) {
  auto* load = Bound(load_assets_bytes);
  // Both functions are looked up before anything is loaded; otherwise a library without
  // ReleaseBytes would leave a buffer that could not be given back.
  auto* release = Bound(release_bytes);
  void* data = nullptr;
  // A NUL would cut the path short on its way to the library: refused like any unsafe path.
  const int length = path.find('\0') == std::string::npos ? load(path.c_str(), &data) : -1;
  // Only a negative length means failure. Zero is a file without content and yields an empty
  // vector, so callers can tell an empty file from an unreadable one.
  if (length < 0) {
    QLog::Log("[Plinth3DHelper] LoadSpriteError: {0}", path);
    return std::nullopt;
  }
  // Made from the native range: the one copy, with no zero-filling before it.
  const auto* first = static_cast<const uint8_t*>(data);
  // Builds the vector in place inside the optional. Length 3 copies the range from first to first
  // + 3; length 0 gives the range first to first, which copies nothing and works even if data
  // stayed null.
  std::optional<std::vector<uint8_t>> bytes(std::in_place, first,
                                            length > 0 ? first + length : first);
  // Comes after the copy, because the range above reads directly from the library's buffer. It
  // also runs for length 0.
  release(data);
  return bytes;
}

}  // namespace orv
