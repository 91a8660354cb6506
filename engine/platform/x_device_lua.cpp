// What the scripts see of the device facade (every operation and NeedTolvaneLog) and the holder
// "Singleton_XDevice".
#include "engine/foundation/instance_registry.h"
#include "engine/foundation/singleton_lua.h"
#include "engine/platform/x_device.h"
#include "host/lua/binder.h"
#include "host/lua/static_field.h"
#include "host/math/math_lua.h"

namespace orv {

// Makes the device facade callable from Lua. Only getTargetPlatform and touchFunCnt work on the
// class itself; the other entries need an object, which scripts get through the holder bound by
// BindSingletonXDevice, so both binders have to run for the full set to be usable.
void BindXDevice(host::lua::Binder& b) {
  using D = XDevice;
  using host::lua::StaticGet;
  using host::lua::StaticSet;
  // Scripts can write touchFunCnt without ever calling IsIos512M, which does its own registration,
  // so the reset is listed here too; otherwise a written value could outlive the engine run that
  // set it.
  InstanceRegistry::Register(&D::ResetState);
  // touchFunCnt is a bare static variable with no accessors, so StaticGet and StaticSet supply the
  // pair that StaticProperty takes. Writing it steers IsIos512M: 0 makes the next call compute
  // again, 1 makes it answer true, and another value such as 3 makes it answer false.
  b.Class<D>("XDevice")
      .Static<&D::getTargetPlatform>("getTargetPlatform")
      .Method<&D::getDeviceId>("getDeviceId")
      .Method<&D::getSingleDeviceId>("getSingleDeviceId")
      .Method<&D::PostUploadLog>("PostUploadLog")
      .Method<&D::getChannelId>("getChannelId")
      .Method<&D::getNativeHeapSize>("getNativeHeapSize")
      .Method<&D::getNativeHeapFreeSize>("getNativeHeapFreeSize")
      .Method<&D::isWifiConnected>("isWifiConnected")
      .Method<&D::is2GConnected>("is2GConnected")
      .Method<&D::is3GConnected>("is3GConnected")
      .Method<&D::is4GConnected>("is4GConnected")
      .Method<&D::jumpToLink>("jumpToLink")
      .Method<&D::getMacAddress>("getMacAddress")
      .Method<&D::getSdkVersion>("getSdkVersion")
      .Method<&D::getDeviceSystemInfo>("getDeviceSystemInfo")
      .Method<&D::getDeviceModel>("getDeviceModel")
      .Method<&D::getScreenInches>("getScreenInches")
      .Method<&D::getDPI>("getDPI")
      .Method<&D::getCachePath>("getCachePath")
      .Method<&D::getWriteablePath>("getWriteablePath")
      .Method<&D::IsFileExist>("IsFileExist")
      .Method<&D::GetPackageName>("GetPackageName")
      .Method<&D::GetLocalResVersion>("GetLocalResVersion")
      .Method<&D::GetResLevel>("GetResLevel")
      .Method<&D::SetResLevel>("SetResLevel")
      .Method<&D::StartSlienceDownload>("StartSlienceDownload")
      .Method<&D::GetManufacturer>("GetManufacturer")
      .Method<&D::CopyToClipBoard>("CopyToClipBoard")
      .Method<&D::GetTextFormClipBoard>("GetTextFormClipBoard")
      .Method<&D::GetBatteryLevel>("GetBatteryLevel")
      .Method<&D::UpdateLibrary>("UpdateLibrary")
      .Method<&D::GetPlatForm>("GetPlatForm")
      .Method<&D::Vibrate>("Vibrate")
      .Method<&D::PlayMovie>("PlayMovie")
      .Method<&D::IsIos512M>("IsIos512M")
      .Method<&D::CreateDictionary>("CreateDictionary")
      .Property<&D::NeedTolvaneLog>("NeedTolvaneLog")
      .StaticProperty<&StaticGet<&D::touchFunCnt>, &StaticSet<&D::touchFunCnt>>("touchFunCnt");
}

// "Singleton_XDevice": the single-instance holder as the scripts reach it.
void BindSingletonXDevice(host::lua::Binder& b) { BindSingleton<XDevice>(b, "Singleton_XDevice"); }

}  // namespace orv
