#include "engine/platform/platform_sdk.h"

#include "host/activity/host_activity.h"

namespace orv {

std::string PlatformSDK::getStaticMsg(int type) {
  return host::Activity::CallString("getStaticMsg", {int32_t{type}});
}

std::string PlatformSDK::CallPlatformFunc(int key, const std::string& data, int lua_callback) {
  return host::Activity::CallString("CallPlatformFunc",
                                    {int32_t{key}, data, int32_t{lua_callback}});
}

}  // namespace orv
