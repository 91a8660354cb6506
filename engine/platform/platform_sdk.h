#pragma once
// The bridge to the publisher's SDK in the host activity (only the queries the configuration and
// the device facade use). Host failures are not handled here: host::ActivityError reaches the
// caller. Main thread.

#include <string>

#include "engine/foundation/singleton.h"

namespace orv {

class PlatformSDK : public Singleton<PlatformSDK> {
 public:
  // A static SDK value: 1 the channel identifier, 2 the application identifier.
  std::string getStaticMsg(int type);
  // The generic platform function; key 3 with empty data and callback 0 answers the channel id.
  std::string CallPlatformFunc(int key, const std::string& data, int lua_callback);
  bool GetPlatForm() { return true; }
  static void Free() {}
};

}  // namespace orv
