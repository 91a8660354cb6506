#include <memory>

#include "engine/platform/platform_sdk.h"
#include "host/lua/binder.h"

namespace orv {
namespace {

std::shared_ptr<PlatformSDK> Instance() { return PlatformSDK::SharedInstance(); }
// Never creates: 0 answers the current instance (nil before the first creation).
std::shared_ptr<PlatformSDK> InstanceAt(int i) {
  return i == 0 && PlatformSDK::GetInstance(0) ? PlatformSDK::SharedInstance() : nullptr;
}
std::shared_ptr<Singleton<PlatformSDK>> NewHolder() {
  struct Holder : Singleton<PlatformSDK> {};
  return std::make_shared<Holder>();
}

}  // namespace

void BindPlatformSDK(host::lua::Binder& b) {
  b.Class<PlatformSDK>("PlatformSDK")
      .Method<&PlatformSDK::getStaticMsg>("getStaticMsg")
      .Method<&PlatformSDK::CallPlatformFunc>("CallPlatformFunc")
      .Method<&PlatformSDK::GetPlatForm>("GetPlatForm")
      .Static<&PlatformSDK::Free>("Free");
}

// "Singleton_PlatformSDK": the single-instance holder as the scripts reach it.
void BindSingletonPlatformSDK(host::lua::Binder& b) {
  b.Class<Singleton<PlatformSDK>>("Singleton_PlatformSDK")
      .Static<&NewHolder>("New")
      .Static<&Instance>("GetInstance")
      .Static<&InstanceAt>("GetInstance")
      .Static<&PlatformSDK::CreateInstance>("CreateInstance")
      .Static<&PlatformSDK::DestroyInstance>("DestroyInstance")
      .StaticProperty<&Instance>("Instance");
}

}  // namespace orv
