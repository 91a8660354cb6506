#pragma once
// The host activity of the desktop runner: every call answers a fixed, documented default and is
// logged through the sink (stderr when none is set). Methods without a default answer none, so a
// typed call on them fails like a call of a missing method.
//
// Defaults (instance methods):
//   getNumberOfCPUCores -> int: the machine's hardware threads (at least 1)
//   getCPUMaxFreqKHz -> int 2000000
//   getNativeHeapAllocateSize, getNativeHeapFreeSize, getNativeHeapSize -> long 0
//   getVailMemory -> long: the machine's available physical memory in bytes
//   getSdcardRootPath -> "" ; getSDCardAvailaleSize -> long: free bytes of the file system of "/"
//   checkSDCardUsable -> true ; isWifiConnected -> true ; is2GConnected/is3GConnected/is4GConnected
//   -> false getScreenWidth, getScreenMetricsWidth -> 1280f ; getScreenHeight,
//   getScreenMetricsHeight -> 720f getScreenInches -> 5.5f ; getDPI -> 267 getMacAddress ->
//   "00:00:00:00:00:00" ; getSdkVersion -> "0" ; getAndroidVersion -> "desktop" getDeviceModel ->
//   "desktop" ; getOsType, getSingleOsType -> "desktop-device" getPkgName -> "orv.desktop" ;
//   getManufacturer -> "orv" ; GetBatteryLevel -> 100 IsFileExist(path) -> false ;
//   copyToClipBoard(text) keeps the text ; getTextFormClipBoard -> it getStaticMsg(1) -> "desktop"
//   (channel), getStaticMsg(2) -> "orv.desktop" (app id), others "" CallPlatformFunc(3, ..) ->
//   "desktop" (channel id), other keys "" OpenLogin, OpenYYBLogin, OpenPay, setUserInfo,
//   SendStatistic, OpenUserPanel, Logout, SubmitTlogExtendsInfo, openLink, showProgress,
//   closeProgress, popUpdateAlertView, openCrashReport, Bugly_Init, updatePhoto -> none (nothing
//   happens)
// Static calls answer none.

#include <functional>
#include <string>
#include <string_view>

#include "host/activity/host_activity.h"

namespace orv::host {

class DesktopActivity : public HostActivity {
 public:
  using Sink = std::function<void(std::string_view line)>;

  DesktopActivity() = default;
  explicit DesktopActivity(Sink sink) : sink_(std::move(sink)) {}

  ActivityValue Call(std::string_view method, const ActivityArgs& args) override;
  ActivityValue CallStatic(std::string_view class_name, std::string_view method,
                           const ActivityArgs& args) override;

 private:
  ActivityValue Answer(std::string_view method, const ActivityArgs& args);
  void Log(const std::string& line) const;

  Sink sink_;
  std::string clipboard_;
};

}  // namespace orv::host
