// What the scripts see of the SDK bridge: every request, the callback setters, the device
// address and the restart of the update; the holder "Singleton_PlatformSDK".
#include "engine/foundation/singleton_lua.h"
#include "engine/platform/platform_sdk.h"
#include "host/lua/binder.h"

namespace orv {

void BindPlatformSDK(host::lua::Binder& b) {
  using P = PlatformSDK;
  b.Class<P>("PlatformSDK")
      .Method<&P::OpenLogin>("OpenLogin")
      .Method<&P::OpenYYBLogin>("OpenYYBLogin")
      .Method<&P::OpenPay>("OpenPay")
      .Method<&P::setUserInfo>("setUserInfo")
      .Method<&P::SendStatistic>("SendStatistic")
      .Method<&P::OpenUserPanel>("OpenUserPanel")
      .Method<&P::Logout>("Logout")
      .Method<&P::getStaticMsg>("getStaticMsg")
      .Method<&P::CallPlatformFunc>("CallPlatformFunc")
      .Method<&P::SubmitTlogExtendsInfo>("SubmitTlogExtendsInfo")
      .Method<&P::ShowLoadCircle>("ShowLoadCircle")
      .Method<&P::GetPlatForm>("GetPlatForm")
      .Static<&P::Free>("Free")
      .Method<&P::nativeLoginCallback>("nativeLoginCallback")
      .Method<&P::SetPauseCallback>("SetPauseCallback")
      .Method<&P::SetRebackCallback>("SetRebackCallback")
      .Method<&P::GetUserIPAddress>("GetUserIPAddress")
      .Method<&P::ReStartResourceUpdate>("ReStartResourceUpdate")
      .Property<&P::mCallback>("mCallback")
      .Property<&P::PauseCallback>("PauseCallback")
      .Property<&P::RebackCallback>("RebackCallback");
}

// "Singleton_PlatformSDK": the single-instance holder as the scripts reach it.
void BindSingletonPlatformSDK(host::lua::Binder& b) {
  BindSingleton<PlatformSDK>(b, "Singleton_PlatformSDK");
}

}  // namespace orv
