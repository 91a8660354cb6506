// What the scripts see of the phone services: of the push helpers the Lua-side names and Free, the
// local notifications, analytics, location, the voice requests, the image picker and the
// recorder with its two handler fields; each singleton also has its holder "Singleton_<Name>".
#include "engine/foundation/singleton_lua.h"
#include "engine/platform/phone_services.h"
#include "host/lua/binder.h"
#include "host/lua/static_field.h"
#include "host/math/math_lua.h"
#include "host/render/texture.h"

namespace orv {

// The strings are the names scripts use, so they must stay when a C++ method is renamed. A method
// left out of these tables can still be called from C++ but not from Lua.
void BindPhoneServices(host::lua::Binder& b) {
  using host::lua::StaticGet;
  using host::lua::StaticSet;
  // Only the Lua-side wrappers are listed, not the Jpush_ methods they forward to, so scripts
  // asking for the id get "Not Found" rather than an empty string. Free has an empty body and is
  // there only to be callable.
  b.Class<JPushHelper>("JPushHelper")
      .Method<&JPushHelper::InitJpush>("InitJpush")
      .Method<&JPushHelper::StopJpush>("StopJpush")
      .Method<&JPushHelper::ResumeJpush>("ResumeJpush")
      .Method<&JPushHelper::GetJpushRegistationID>("GetJpushRegistationID")
      .Method<&JPushHelper::SetJpushTag>("SetJpushTag")
      .Method<&JPushHelper::SetJpushAlias>("SetJpushAlias")
      .Method<&JPushHelper::SetJpushPushTime>("SetJpushPushTime")
      .Static<&JPushHelper::Free>("Free");
  // Follows the same pattern as the push class above: the wrappers and the empty Free, without the
  // MiPush_ methods.
  b.Class<MiPushHelper>("MiPushHelper")
      .Method<&MiPushHelper::InitMiPush>("InitMiPush")
      .Method<&MiPushHelper::CloseMiPush>("CloseMiPush")
      .Method<&MiPushHelper::PauseMiPush>("PauseMiPush")
      .Method<&MiPushHelper::ResumeMiPush>("ResumeMiPush")
      .Method<&MiPushHelper::SetMiPushAlias>("SetMiPushAlias")
      .Method<&MiPushHelper::UnSetMiPushAlias>("UnSetMiPushAlias")
      .Method<&MiPushHelper::SetMiPushUserAccount>("SetMiPushUserAccount")
      .Method<&MiPushHelper::UnSetMiPushUserAccount>("UnSetMiPushUserAccount")
      .Method<&MiPushHelper::GetMiPushRegID>("GetMiPushRegID")
      .Static<&MiPushHelper::Free>("Free");
  // The one class here with a constructor and without a holder, as it is not a Singleton. It has
  // no fields, so it makes no difference which object a script schedules or cancels through.
  b.Class<NoticePush>("NoticePush")
      .Constructor<>()
      .Method<&NoticePush::scheduleNotification>("scheduleNotification")
      .Method<&NoticePush::unscheduleNotification>("unscheduleNotification")
      .Method<&NoticePush::unscheduleAllNotifications>("unscheduleAllNotifications")
      .Method<&NoticePush::readyForNotificationService>("readyForNotificationService");
  b.Class<ReYunTrackHelper>("ReYunTrackHelper")
      .Method<&ReYunTrackHelper::InitReYunTrack>("InitReYunTrack");
  using L = LocationService;
  // update is registered under two names for one function, so a fix handled through either name is
  // marked as no longer pending for both. The callback field is not exposed; scripts change it
  // through SetCallBack and UnsetCallBack.
  b.Class<L>("LocationService")
      .Method<&L::isLocatingPermitted>("isLocatingPermitted")
      .Method<&L::isLocatingDenied>("isLocatingDenied")
      .Method<&L::startUpdatingLocation>("startUpdatingLocation")
      .Method<&L::stopUpdatingLocation>("stopUpdatingLocation")
      .Method<&L::getGPSLatitude>("getGPSLatitude")
      .Method<&L::getGPSLongitude>("getGPSLongitude")
      .Method<&L::getGPSLocation>("getGPSLocation")
      .Method<&L::calcGPSDistance>("calcGPSDistance")
      .Method<&L::SetCallBack>("SetCallBack")
      .Method<&L::UnsetCallBack>("UnsetCallBack")
      .Method<&L::update>("update")
      .Method<&L::update>("_update");
  using V = IflytekVoiceHelper;
  // The two answer methods and the handler slots are left out, so scripts can set handlers only by
  // passing them to VoiceStart.
  b.Class<V>("IflytekVoiceHelper")
      .Method<&V::VoiceSetPath>("VoiceSetPath")
      .Method<&V::VoiceStart>("VoiceStart")
      .Method<&V::VoiceStop>("VoiceStop")
      .Method<&V::VoiceCancel>("VoiceCancel");
  using I = ImagePicker;
  // OnPickFinish is listed, so a script can report a pick itself; it runs the stored callback
  // exactly as a host answer does.
  b.Class<I>("ImagePicker")
      .Method<&I::OpenPhotoLibrary>("OpenPhotoLibrary")
      .Method<&I::TakePhoto>("TakePhoto")
      .Method<&I::OpenCamera>("OpenCamera")
      .Method<&I::OnPickFinish>("OnPickFinish")
      .Method<&I::ResizeJpegImage>("ResizeJpegImage")
      .Method<&I::ReadFileByPathFromWH>("ReadFileByPathFromWH")
      .Method<&I::ReadFileByPath>("ReadFileByPath")
      .Method<&I::getTempPath>("getTempPath")
      .Static<&I::Free>("Free");
  using R = SoundRecorder;
  // The handler slots are class-wide and appear as static properties. A script can read or replace
  // them between requests, but the next StartRecord overwrites both. RecordRoot and IsSafeName are
  // not offered to scripts.
  b.Class<R>("SoundRecorder")
      .Method<&R::StartRecord>("StartRecord")
      .Method<&R::StopRecord>("StopRecord")
      .Method<&R::PlayRecord>("PlayRecord")
      .Method<&R::EndRecord>("EndRecord")
      .Method<&R::RemoveRecord>("RemoveRecord")
      .Method<&R::MoveRecord>("MoveRecord")
      .Method<&R::nativeOnRecordFinish>("nativeOnRecordFinish")
      .Method<&R::nativeOnVolumeChanged>("nativeOnVolumeChanged")
      .StaticProperty<&StaticGet<&R::m_record_finish_handler>,
                      &StaticSet<&R::m_record_finish_handler>>("m_record_finish_handler")
      .StaticProperty<&StaticGet<&R::m_volume_change_handler>,
                      &StaticSet<&R::m_volume_change_handler>>("m_volume_change_handler");

  // One holder for each of the seven Singleton classes above; a new singleton service needs both
  // its class table and a line here.
  BindSingleton<JPushHelper>(b, "Singleton_JPushHelper");
  BindSingleton<MiPushHelper>(b, "Singleton_MiPushHelper");
  BindSingleton<ReYunTrackHelper>(b, "Singleton_ReYunTrackHelper");
  BindSingleton<LocationService>(b, "Singleton_LocationService");
  BindSingleton<IflytekVoiceHelper>(b, "Singleton_IflytekVoiceHelper");
  BindSingleton<ImagePicker>(b, "Singleton_ImagePicker");
  BindSingleton<SoundRecorder>(b, "Singleton_SoundRecorder");
}

}  // namespace orv
