#pragma once
// The host activity of the desktop runner: every call answers a fixed, documented default and is
// logged through the sink (stderr when none is set). Methods without a default answer none, so a
// typed call on them fails like a call of a missing method. Some calls also answer later, as the
// phone's SDKs do: a message to "GameMain", queued at once and delivered by the next frame.
//
// Instance methods:
//   method                                              answer
//   getNumberOfCPUCores                                 int: the machine's hardware threads (>= 1)
//   getCPUMaxFreqKHz                                    int 2000000
//   getNativeHeapAllocateSize, getNativeHeapFreeSize,   long: the C allocator's heap in use, free,
//     getNativeHeapSize                                 reserved (ProcessMemory), bytes
//   getVailMemory                                       long: available physical memory, bytes
//   getSdcardRootPath                                   ""
//   getSDCardAvailaleSize                               long: free bytes of the file system of "/"
//   checkSDCardUsable, isWifiConnected                  true
//   is2GConnected, is3GConnected, is4GConnected         false
//   getScreenWidth, getScreenMetricsWidth               float 1280
//   getScreenHeight, getScreenMetricsHeight             float 720
//   getScreenInches                                     float 5.5
//   getDPI                                              int 267
//   getMacAddress                                       "00:00:00:00:00:00"
//   getSdkVersion                                       "0"
//   getAndroidVersion, getDeviceModel                   "desktop"
//   getOsType, getSingleOsType                          "desktop-device"
//   getPkgName                                          "orv.desktop"
//   getManufacturer                                     "orv"
//   GetBatteryLevel                                     int 100
//   IsFileExist(path)                                   bool: a regular file at that path within
//                                                       the data folder (AppPaths'
//                                                       persistentDataPath; a relative path is
//                                                       taken from there); false for a path that
//                                                       leaves it, or without a data folder
//   copyToClipBoard(text)                               none; keeps the text
//   openURL(url)                                        none; kept in OpenedUrls (nothing opens)
//   getTextFormClipBoard                                the kept text
//   getStaticMsg(type)                                  1: "desktop" (channel), 2: "orv.desktop"
//                                                       (app id), others ""
//   CallPlatformFunc(key, data, callback)               key 3: "desktop" (channel id), others ""
//   Jpush_GetRegistationID, MiPush_GetRegID             ""
//   isPendingUpdate                                     false
//   getLatitude, getLongitude                           double 0.0
//   calcGPSDistance(lat1, lon1, lat2, lon2)             double: the great-circle distance in
//                                                       metres between the two points (degrees),
//                                                       on a sphere of the Earth's mean radius
//                                                       6371008.8 m (haversine); 0.0 for a
//                                                       missing or non-finite coordinate
//   resizeJpegImage(src, dest, w, h, quality)           bool: the picture at src (any format the
//                                                       image codec reads) scaled to fit within
//                                                       w x h keeping its proportions (never
//                                                       enlarged, at most 8192 a side) and
//                                                       written to dest as JPEG at quality
//                                                       (clamped to 1-100), replacing dest
//                                                       atomically; false when src is no
//                                                       picture, w or h is below 1, or the write
//                                                       fails
//   OpenPay, setUserInfo, SendStatistic, OpenUserPanel, Logout, SubmitTlogExtendsInfo, openLink,
//   showProgress, closeProgress, popUpdateAlertView, openCrashReport, Bugly_Init, updatePhoto,
//   Jpush_Init, Jpush_Stop, Jpush_Resume, Jpush_SetTag, Jpush_SetAlias, Jpush_SetPushTime,
//   MiPush_Init, MiPush_Close, MiPush_Pause, MiPush_Resume, MiPush_SetAlias, MiPush_UnSetAlias,
//   MiPush_SetUserAccount, MiPush_UnSetUserAccount, scheduleNotification,
//   unscheduleNotification, unscheduleAllNotifications, readyForNotificationService,
//   ReYunTrack_Init, startUpdatingLocation, stopUpdatingLocation, setPendingUpdate,
//   VoiceSetPath, VoiceStart, VoiceCancel, startRecord, playRecord, endRecord
//                                                       none (nothing happens)
//
// Instance methods that answer none now and a message to "GameMain" later:
//   OpenLogin, OpenYYBLogin        "LoginResult" "desktop"
//   TakePhoto, openCamera          "ImagePicker_OnPickFinish" "" (nothing picked)
//   VoiceStop                      "IflytekVoiceHelper_OnVoiceFinish" "error@0@"
//   stopRecord                     "SoundRecorderHelper_OnRecordFinish" "error@0"
//   DoGetRequest(url)              "HttpGetResponse": the body of a 200 reply, else "error"
// DoGetRequest runs the GET on one worker of this activity, in request order; only http and https
// URLs are fetched (others answer "error" without a request). A failure is logged with the URL cut
// before its query, as is the call itself.
//
// Static calls (the media scan "android.media.MediaScannerConnection" "scanFile" with the path in
// a one-element array among them) are logged with their arguments and answer none.
//
// Threads: instance calls on the main thread; static calls from any thread. The sink is called
// under a lock, from the worker too.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/activity/host_activity.h"
#include "host/http/http_client.h"

namespace orv::host {

class DesktopActivity : public HostActivity {
 public:
  using Sink = std::function<void(std::string_view line)>;

  DesktopActivity() = default;
  explicit DesktopActivity(Sink sink) : sink_(std::move(sink)) {}
  // Stops a GET in flight and drops the queued ones (their answers never come).
  ~DesktopActivity() override;
  DesktopActivity(const DesktopActivity&) = delete;
  DesktopActivity& operator=(const DesktopActivity&) = delete;

  ActivityValue Call(std::string_view method, const ActivityArgs& args) override;
  ActivityValue CallStatic(std::string_view class_name, std::string_view method,
                           const ActivityArgs& args) override;

  // Blocks until every DoGetRequest made so far has posted its answer (tests, quit).
  void WaitForRequests();
  // The addresses openURL was asked to open, oldest first.
  const std::vector<std::string>& OpenedUrls() const { return opened_urls_; }

 private:
  ActivityValue Answer(std::string_view method, const ActivityArgs& args);
  void StartGet(std::string url);
  void RunGets();
  void Log(const std::string& line) const;

  Sink sink_;
  mutable std::mutex sink_lock_;
  std::string clipboard_;
  std::vector<std::string> opened_urls_;

  // The GET worker, started by the first DoGetRequest.
  std::mutex get_lock_;
  std::condition_variable get_changed_;
  std::deque<std::string> get_urls_;
  bool get_running_ = false;  // a GET is in flight
  bool get_stopping_ = false;
  http::StopSignal get_stop_;
  std::thread get_worker_;
};

}  // namespace orv::host
