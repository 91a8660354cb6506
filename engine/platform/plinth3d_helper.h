#pragma once
// Device queries and actions answered by the host activity (host/activity), plus the reader of
// files packed in the application (the companion library libZenAssets). Host calls carry no local
// error handling: a missing activity or a failing call throws host::ActivityError to the caller
// (the binding layer turns it into a Lua error). Main thread, except readBytesFromAssets, which
// keeps no shared state. "MiB" answers are the host's bytes / 1024 / 1024 as a float.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/math/vector2.h"

namespace orv {

class Plinth3DHelper {
 public:
  static int getNumberOfCPUCores();
  static int getCPUMaxFreqKHz();
  static float getNativeHeapAllocateSize();  // MiB
  static float getNativeHeapFreeSize();      // MiB
  static float getNativeHeapSize();          // MiB
  static float memory_vail();                // MiB available; asked anew on every read
  static std::string getSdcardRootPath();
  static int64_t getSDCardAvailaleSize();  // bytes
  static bool checkSDCardUsable();
  static bool isWifiConnected();
  static bool is2GConnected();
  static bool is3GConnected();
  static bool is4GConnected();
  static void jumpToLink(const std::string& url);
  static float getScreenWidth();
  static float getScreenHeight();
  static host::Vector2 getScreenSize();
  static float getScreenMetricsWidth();
  static float getScreenMetricsHeight();
  static host::Vector2 getScreenPhysicsSize();
  static float getScreenInches();
  static int getDPI();
  static std::string getMacAddress();
  static std::string getSdkVersion();
  static std::string getAndroidVersion();
  static std::string getDeviceSystemInfo() { return "android"; }
  static std::string getDeviceModel();
  static std::string getDeviceId();        // host "getOsType"
  static std::string getSingleDeviceId();  // host "getSingleOsType"
  // The host's own test, on the path as given.
  static bool IsFileExist(const std::string& path);
  static std::string getPackageName();  // host "getPkgName"
  static void showProgress(const std::string& msg);
  static void closeProgress();
  // Asks the host to open the address in its browser or store.
  static void openURL(const std::string& url);
  static void popUpdateAlertView(const std::string& title, const std::string& message,
                                 const std::string& okString, const std::string& cancelString,
                                 const std::string& url);
  // The host's yes/no dialog with its own buttons (activity method "popConfirmAlertView"): true
  // when the player said yes. Throws like every host call when the host cannot ask.
  static bool popConfirmAlertView(const std::string& message);
  static std::string getManufacturer();
  static void copyToClipBoard(const std::string& text);
  static std::string getTextFormClipBoard();
  static int getBatteryLevel();  // host "GetBatteryLevel"
  static void openCrashReport();
  static void InitBugly(const std::string& appId);         // host "Bugly_Init", then logged
  static void UpdateLibrary(const std::string& fileName);  // host "updatePhoto"

  // The bytes of a packaged file (path relative to the package root) read through the companion
  // library's LoadAssetsBytes and ReleaseBytes, copied once, straight into the returned array;
  // or nothing with the log line "[Plinth3DHelper] LoadSpriteError: {0}" (unsafe paths are
  // refused the same way). The entry points are bound on first use; when the library lacks one,
  // throws std::runtime_error naming it.
  static std::optional<std::vector<uint8_t>> readBytesFromAssets(const std::string& path);

  static float BytesToMiB(int64_t bytes) {
    return static_cast<float>(bytes) * (1.0f / 1024.0f) * (1.0f / 1024.0f);
  }
};

}  // namespace orv
