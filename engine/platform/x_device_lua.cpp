#include "engine/foundation/singleton_lua.h"
#include "engine/platform/x_device.h"
#include "host/lua/binder.h"

namespace orv {

void BindXDevice(host::lua::Binder& b) {
  b.Class<XDevice>("XDevice")
      .Static<&XDevice::getTargetPlatform>("getTargetPlatform")
      .Method<&XDevice::getChannelId>("getChannelId")
      .Method<&XDevice::getDeviceModel>("getDeviceModel")
      .Method<&XDevice::IsIos512M>("IsIos512M")
      .Method<&XDevice::isWifiConnected>("isWifiConnected")
      .Method<&XDevice::is2GConnected>("is2GConnected")
      .Method<&XDevice::is3GConnected>("is3GConnected")
      .Method<&XDevice::is4GConnected>("is4GConnected")
      .Method<&XDevice::getCachePath>("getCachePath")
      .Method<&XDevice::getWriteablePath>("getWriteablePath")
      .Method<&XDevice::IsFileExist>("IsFileExist")
      .Method<&XDevice::GetLocalResVersion>("GetLocalResVersion")
      .Method<&XDevice::GetResLevel>("GetResLevel")
      .Method<&XDevice::SetResLevel>("SetResLevel")
      .Method<&XDevice::GetPlatForm>("GetPlatForm")
      .Property<&XDevice::NeedTolvaneLog>("NeedTolvaneLog");
}

// "Singleton_XDevice": the single-instance holder as the scripts reach it.
void BindSingletonXDevice(host::lua::Binder& b) { BindSingleton<XDevice>(b, "Singleton_XDevice"); }

}  // namespace orv
