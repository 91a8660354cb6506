#include <memory>

#include "engine/platform/x_device.h"
#include "host/lua/binder.h"

namespace orv {
namespace {

std::shared_ptr<XDevice> Instance() { return XDevice::SharedInstance(); }
// Never creates: 0 answers the current instance (nil before the first creation).
std::shared_ptr<XDevice> InstanceAt(int i) {
  return i == 0 && XDevice::GetInstance(0) ? XDevice::SharedInstance() : nullptr;
}
std::shared_ptr<Singleton<XDevice>> NewHolder() {
  // The holder type carries no state; Lua may make one, as it may of any class.
  struct Holder : Singleton<XDevice> {};
  return std::make_shared<Holder>();
}

}  // namespace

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
void BindSingletonXDevice(host::lua::Binder& b) {
  b.Class<Singleton<XDevice>>("Singleton_XDevice")
      .Static<&NewHolder>("New")
      .Static<&Instance>("GetInstance")
      .Static<&InstanceAt>("GetInstance")
      .Static<&XDevice::CreateInstance>("CreateInstance")
      .Static<&XDevice::DestroyInstance>("DestroyInstance")
      .StaticProperty<&Instance>("Instance");
}

}  // namespace orv
