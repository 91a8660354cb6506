#pragma once
// The small bridges to the phone SDKs in the host activity: JPush and MiPush notifications, local
// notifications, ReYun analytics, location, iFlytek voice recognition, the image picker and
// camera, and the voice recorder. Requests are host calls; answers arrive as host messages on
// "GameMain" (the message receiver hands them over) and reach the Lua handlers registered last
// (single slots, never cleared after use). Host failures reach the caller (a Lua error for Lua
// callers). Main thread.
//
// Recordings live under "record" of the persistent data directory; the names the Lua logic
// passes to RemoveRecord, MoveRecord and ResizeJpegImage must stay inside their folder.

#include <memory>
#include <string>

#include "engine/foundation/singleton.h"
#include "host/lua/ref.h"
#include "host/math/vector2.h"

namespace orv {

namespace host {
class Texture2D;
}

class JPushHelper : public Singleton<JPushHelper> {
 public:
  void Jpush_Init();
  void Jpush_Stop();
  void Jpush_Resume();
  std::string Jpush_GetRegistationID();
  void Jpush_SetTag(const std::string& tag);
  void Jpush_SetAlias(const std::string& alias);
  void Jpush_SetPushTime(const std::string& days, const std::string& start, const std::string& end);
  void InitJpush() { Jpush_Init(); }
  void StopJpush() { Jpush_Stop(); }
  void ResumeJpush() { Jpush_Resume(); }
  // "Not Found" when the host answers nothing.
  std::string GetJpushRegistationID();
  void SetJpushTag(const std::string& tag) { Jpush_SetTag(tag); }
  void SetJpushAlias(const std::string& alias) { Jpush_SetAlias(alias); }
  void SetJpushPushTime(const std::string& days, const std::string& start, const std::string& end) {
    Jpush_SetPushTime(days, start, end);
  }
  static void Free() {}
};

class MiPushHelper : public Singleton<MiPushHelper> {
 public:
  void MiPush_Init();
  void MiPush_Close();
  void MiPush_Pause();
  void MiPush_Resume();
  void MiPush_SetAlias(const std::string& alias);
  void MiPush_UnSetAlias(const std::string& alias);
  void MiPush_SetUserAccount(const std::string& account);
  void MiPush_UnSetUserAccount(const std::string& account);
  std::string MiPush_GetRegID();
  void InitMiPush() { MiPush_Init(); }
  void CloseMiPush() { MiPush_Close(); }
  void PauseMiPush() { MiPush_Pause(); }
  void ResumeMiPush() { MiPush_Resume(); }
  void SetMiPushAlias(const std::string& alias) { MiPush_SetAlias(alias); }
  void UnSetMiPushAlias(const std::string& alias) { MiPush_UnSetAlias(alias); }
  void SetMiPushUserAccount(const std::string& account) { MiPush_SetUserAccount(account); }
  void UnSetMiPushUserAccount(const std::string& account) { MiPush_UnSetUserAccount(account); }
  // "Not Found" when the host answers nothing.
  std::string GetMiPushRegID();
  static void Free() {}
};

class NoticePush {
 public:
  void scheduleNotification(int id, int delayMinutes, const std::string& title,
                            const std::string& content, int periodMinutes);
  void unscheduleNotification(int idx);
  void unscheduleAllNotifications();
  void readyForNotificationService();
};

class ReYunTrackHelper : public Singleton<ReYunTrackHelper> {
 public:
  void InitReYunTrack();
};

class LocationService : public Singleton<LocationService> {
 public:
  host::lua::FunctionRef update_mCallback;

  bool isLocatingPermitted() { return true; }
  // Permission is granted without asking, so it is never denied.
  bool isLocatingDenied() { return false; }
  void startUpdatingLocation();
  void stopUpdatingLocation();
  float getGPSLatitude();
  float getGPSLongitude();
  host::Vector2 getGPSLocation();
  float calcGPSDistance(const host::Vector2& a, const host::Vector2& b);
  void SetCallBack(host::lua::FunctionRef callback);
  void UnsetCallBack(host::lua::FunctionRef callback);
  // The update poll: when the host has a pending fix, (latitude, longitude) to the callback.
  void update();
};

class IflytekVoiceHelper : public Singleton<IflytekVoiceHelper> {
 public:
  static inline host::lua::FunctionRef m_voice_finish_handler;
  static inline host::lua::FunctionRef m_volume_change_handler;

  void VoiceSetPath();
  bool VoiceStart(host::lua::FunctionRef finish, host::lua::FunctionRef volume);
  bool VoiceStop();
  bool VoiceCancel();
  // "text@number@text" or "error@...": (true, text, number, text) or (false, "error", 0, "").
  // A number that does not parse throws (nothing is delivered).
  void OnVoiceFinish(const std::string& s);
  void OnVolumeChange(int volume);
};

class ImagePicker : public Singleton<ImagePicker> {
 public:
  host::lua::FunctionRef mCallback;

  bool OpenPhotoLibrary(host::lua::FunctionRef callback);
  bool TakePhoto(host::lua::FunctionRef callback);
  bool OpenCamera(host::lua::FunctionRef callback);
  void OnPickFinish(const std::string& name);
  // Both names are taken inside the temporary cache directory; false (logged) for a name that
  // would leave it.
  bool ResizeJpegImage(const std::string& source, const std::string& destination, int width,
                       int height, int quality);
  std::shared_ptr<host::Texture2D> ReadFileByPathFromWH(const std::string& path, int w, int h);
  std::shared_ptr<host::Texture2D> ReadFileByPath(const std::string& path) {
    return ReadFileByPathFromWH(path, 2, 2);
  }
  std::string getTempPath();
  static void Free() {}
};

class SoundRecorder : public Singleton<SoundRecorder> {
 public:
  static inline host::lua::FunctionRef m_record_finish_handler;
  static inline host::lua::FunctionRef m_volume_change_handler;

  bool StartRecord(host::lua::FunctionRef finish, host::lua::FunctionRef volume);
  bool StopRecord();
  void PlayRecord(const std::string& record_path);
  void EndRecord();
  // Refused (logged) names: absolute, with "..", a backslash or a NUL.
  void RemoveRecord(const std::string& record);
  void MoveRecord(const std::string& source, const std::string& destination);
  host::lua::FunctionRef GetRecordFinishHandler() { return m_record_finish_handler; }
  host::lua::FunctionRef GetVolumeChangeHandler() { return m_volume_change_handler; }
  void nativeOnRecordFinish(const std::string& s);
  void nativeOnVolumeChanged(const std::string& s);

  // The folder "record" of the persistent data directory.
  static std::string RecordRoot();
  // A relative name that stays inside its folder.
  static bool IsSafeName(const std::string& name);
};

}  // namespace orv
