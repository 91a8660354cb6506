#include "engine/foundation/singleton_lua.h"
#include "engine/platform/platform_sdk.h"
#include "host/lua/binder.h"

namespace orv {

void BindPlatformSDK(host::lua::Binder& b) {
  b.Class<PlatformSDK>("PlatformSDK")
      .Method<&PlatformSDK::getStaticMsg>("getStaticMsg")
      .Method<&PlatformSDK::CallPlatformFunc>("CallPlatformFunc")
      .Method<&PlatformSDK::GetPlatForm>("GetPlatForm")
      .Static<&PlatformSDK::Free>("Free");
}

// "Singleton_PlatformSDK": the single-instance holder as the scripts reach it.
void BindSingletonPlatformSDK(host::lua::Binder& b) {
  BindSingleton<PlatformSDK>(b, "Singleton_PlatformSDK");
}

}  // namespace orv
