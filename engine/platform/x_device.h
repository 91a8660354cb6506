#pragma once
// The device facade of the Lua logic (the operations the engine layer installs as services and the
// channel query of the configuration request). Main thread.

#include <string>

#include "engine/foundation/singleton.h"

namespace orv {

class XDevice : public Singleton<XDevice> {
 public:
  static int getTargetPlatform() { return 3; }
  // The channel id: PlatformSDK.CallPlatformFunc(3, "", 0). Throws host::ActivityError.
  std::string getChannelId();
  // The platform's own model name ("<system> <machine>"); needs no host activity.
  std::string getDeviceModel();
  // True only on the platform "ios" with at most 512 MB of memory; computed once.
  bool IsIos512M();
  // Forgets the remembered IsIos512M answer (tests).
  static void ResetIos512M() { ios512_state_ = -1; }

  bool isWifiConnected();
  bool is2GConnected();
  bool is3GConnected();
  bool is4GConnected();
  // The temporary cache directory followed by "/".
  std::string getCachePath();
  std::string getWriteablePath(const std::string& path);
  // A local file-system test of the path exactly as given.
  bool IsFileExist(const std::string& file);
  int GetLocalResVersion();
  int GetResLevel();
  void SetResLevel(int level);
  std::string GetPlatForm();

  bool NeedTolvaneLog = false;

 private:
  static inline int ios512_state_ = -1;
};

}  // namespace orv
