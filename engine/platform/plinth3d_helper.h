#pragma once
// Device queries and actions answered by the host activity (host/activity), plus the reader of
// files packed in the application (here the packaged root of Util). Host calls carry no local
// error handling: a missing activity or a failing call throws host::ActivityError to the caller
// (the binding layer turns it into a Lua error). Main thread, except readBytesFromAssets, which
// keeps no shared state. "MiB" answers are the host's bytes / 1024 / 1024.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv {

class Plinth3DHelper {
 public:
  static int getNumberOfCPUCores();
  static int getCPUMaxFreqKHz();
  static float getNativeHeapAllocateSize();  // MiB
  static float memory_vail();                // MiB available; asked anew on every read
  static int64_t getSDCardAvailaleSize();    // bytes
  static bool checkSDCardUsable();
  static bool isWifiConnected();
  static bool is2GConnected();
  static bool is3GConnected();
  static bool is4GConnected();
  static void popUpdateAlertView(const std::string& title, const std::string& message,
                                 const std::string& okString, const std::string& cancelString,
                                 const std::string& url);
  // The host's yes/no dialog with its own buttons (activity method "popConfirmAlertView"): true
  // when the player said yes. Throws like every host call when the host cannot ask.
  static bool popConfirmAlertView(const std::string& message);

  // The bytes of a packaged file (path relative to the package root) read through the companion
  // library's LoadAssetsBytes and ReleaseBytes, or nothing with the log line
  // "[Plinth3DHelper] LoadSpriteError: {0}" (unsafe paths are refused the same way); an error
  // naming the entry point when the library lacks one. The returned array is the only allocation.
  static std::optional<std::vector<uint8_t>> readBytesFromAssets(const std::string& path);

  static float BytesToMiB(int64_t bytes) {
    return static_cast<float>(static_cast<double>(bytes) / 1024.0 / 1024.0);
  }
};

}  // namespace orv
