// What the scripts see of the host bridge: every static call, memory_vail as a read-only
// property, and readBytesFromAssets answering a Lua string (nil when the file is missing).
#include <optional>
#include <string>

#include "engine/platform/plinth3d_helper.h"
#include "host/lua/binder.h"
#include "host/math/math_lua.h"

namespace orv {
namespace {

// Adapts the optional byte vector to the optional string that the binder hands to Lua. Nothing is
// caught here, so the std::runtime_error for an absent library entry point passes on to the
// binding layer.
std::optional<std::string> ReadBytesFromAssets(const std::string& path) {
  auto bytes = Plinth3DHelper::readBytesFromAssets(path);
  // A missing result and an empty file stay distinct: no value becomes nil, while an empty vector
  // still counts as a value and becomes the empty string "".
  if (!bytes) return std::nullopt;
  // Building from the iterator pair takes the length from the vector, so zero bytes in binary data
  // survive: the bytes 65, 0, 66 give a Lua string of length 3, not 1.
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace

// Each entry pairs a C++ function, fixed at compile time as a template argument, with the name
// scripts use. Renaming the C++ side leaves scripts working as long as the string stays, while
// changing a string breaks the scripts that use it.
void BindPlinth3DHelper(host::lua::Binder& b) {
  using H = Plinth3DHelper;
  // The chain holds two special entries. memory_vail is a property, so scripts read it without
  // call brackets although each read runs the getter. readBytesFromAssets is bound to the local
  // adapter above, not to the class's own function.
  b.Class<H>("Plinth3DHelper")
      .Static<&H::getNumberOfCPUCores>("getNumberOfCPUCores")
      .Static<&H::getCPUMaxFreqKHz>("getCPUMaxFreqKHz")
      .Static<&H::getNativeHeapAllocateSize>("getNativeHeapAllocateSize")
      .Static<&H::getNativeHeapFreeSize>("getNativeHeapFreeSize")
      .Static<&H::getNativeHeapSize>("getNativeHeapSize")
      .StaticProperty<&H::memory_vail>("memory_vail")
      .Static<&H::getSdcardRootPath>("getSdcardRootPath")
      .Static<&H::getSDCardAvailaleSize>("getSDCardAvailaleSize")
      .Static<&H::checkSDCardUsable>("checkSDCardUsable")
      .Static<&H::isWifiConnected>("isWifiConnected")
      .Static<&H::is2GConnected>("is2GConnected")
      .Static<&H::is3GConnected>("is3GConnected")
      .Static<&H::is4GConnected>("is4GConnected")
      .Static<&H::jumpToLink>("jumpToLink")
      .Static<&H::getScreenWidth>("getScreenWidth")
      .Static<&H::getScreenHeight>("getScreenHeight")
      .Static<&H::getScreenSize>("getScreenSize")
      .Static<&H::getScreenMetricsWidth>("getScreenMetricsWidth")
      .Static<&H::getScreenMetricsHeight>("getScreenMetricsHeight")
      .Static<&H::getScreenPhysicsSize>("getScreenPhysicsSize")
      .Static<&H::getScreenInches>("getScreenInches")
      .Static<&H::getDPI>("getDPI")
      .Static<&H::getMacAddress>("getMacAddress")
      .Static<&H::getSdkVersion>("getSdkVersion")
      .Static<&H::getAndroidVersion>("getAndroidVersion")
      .Static<&H::getDeviceSystemInfo>("getDeviceSystemInfo")
      .Static<&H::getDeviceModel>("getDeviceModel")
      .Static<&H::getDeviceId>("getDeviceId")
      .Static<&H::getSingleDeviceId>("getSingleDeviceId")
      .Static<&H::IsFileExist>("IsFileExist")
      .Static<&H::getPackageName>("getPackageName")
      .Static<&H::showProgress>("showProgress")
      .Static<&H::closeProgress>("closeProgress")
      .Static<&H::popUpdateAlertView>("popUpdateAlertView")
      .Static<&H::getManufacturer>("getManufacturer")
      .Static<&H::copyToClipBoard>("copyToClipBoard")
      .Static<&H::getTextFormClipBoard>("getTextFormClipBoard")
      .Static<&H::getBatteryLevel>("getBatteryLevel")
      .Static<&H::openCrashReport>("openCrashReport")
      .Static<&H::InitBugly>("InitBugly")
      .Static<&H::UpdateLibrary>("UpdateLibrary")
      .Static<&ReadBytesFromAssets>("readBytesFromAssets");
}

}  // namespace orv
