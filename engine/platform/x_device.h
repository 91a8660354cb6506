#pragma once
// The device facade of the Lua logic: forwards to Plinth3DHelper (host calls), the SDK bridge,
// the platform's own facts and a few engine services. Host failures reach the caller (a Lua error
// for Lua callers). Main thread.

#include <string>

#include "engine/foundation/singleton.h"
#include "host/math/color.h"

namespace orv {

class XDevice : public Singleton<XDevice> {
 public:
  // The remembered answer of IsIos512M: 0 not asked yet, 1 yes, 3 no.
  static inline int touchFunCnt = 0;
  // Forgets the answer (a fresh engine). Listed in the InstanceRegistry by IsIos512M and by the
  // Lua binding, through which the scripts write it.
  static void ResetState() { touchFunCnt = 0; }

  static int getTargetPlatform() { return 3; }
  std::string getDeviceId();
  std::string getSingleDeviceId();
  // The channel id: PlatformSDK.CallPlatformFunc(3, "", 0).
  std::string getChannelId();
  float getNativeHeapSize();
  float getNativeHeapFreeSize();
  bool isWifiConnected();
  bool is2GConnected();
  bool is3GConnected();
  bool is4GConnected();
  void jumpToLink(const std::string& url);
  std::string getMacAddress();
  std::string getSdkVersion();
  std::string getDeviceSystemInfo();
  // The platform's own model name; needs no host activity.
  std::string getDeviceModel();
  double getScreenInches();
  int getDPI();
  // The temporary cache directory followed by "/".
  std::string getCachePath();
  std::string getWriteablePath(const std::string& path);
  // A local file-system test of the path exactly as given.
  bool IsFileExist(const std::string& file);
  std::string GetPackageName();
  int GetLocalResVersion();
  int GetResLevel();
  void SetResLevel(int level);
  void StartSlienceDownload(int threads);
  std::string GetManufacturer();
  void CopyToClipBoard(const std::string& text);
  std::string GetTextFormClipBoard();
  int GetBatteryLevel();
  void UpdateLibrary(const std::string& file);
  std::string GetPlatForm();
  void Vibrate();
  // Control mode and scaling mode as the platform numbers them (host::FullScreenMovie*Mode).
  void PlayMovie(const std::string& path, const host::Color& background, int controlMode,
                 int scalingMode);
  // True only on the platform "ios" with at most 512 MB of system memory (the recorded device
  // fact); logged once, computed once.
  bool IsIos512M();
  // Creates the parent directory of the file under the writable root; false (logged) on failure,
  // also for a path that would leave the writable root.
  bool CreateDictionary(const std::string& file);
  // The one-time upload of the previous run's log by the message receiver (nothing without one).
  void PostUploadLog(const std::string& platUserName);

  bool NeedTolvaneLog = false;
};

}  // namespace orv
