/*
 * Turns requests from the engine and the scripts into calls on the host activity by method name,
 * and does the file work for recordings and picked images itself. Voice, picker and recorder
 * requests first store their Lua handlers, then call the host; the result comes back later through
 * the On... and nativeOn... methods, which split the text and call the stored handler. Location
 * works the other way round: update() polls the host for a pending fix. Handlers stay in their
 * slots after an answer, so the next request replaces them.
 */
#include "engine/platform/phone_services.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "engine/core/client_info.h"
#include "engine/foundation/string_util.h"
#include "engine/log/q_log.h"
#include "host/activity/host_activity.h"
#include "host/files/app_paths.h"
#include "host/lua/stack.h"
#include "host/render/texture.h"

namespace orv {
namespace {

using host::Activity;
namespace fs = std::filesystem;

// Gives the two registration id getters a readable answer in place of an empty one; other text
// passes through unchanged.
std::string OrNotFound(std::string id) { return id.empty() ? "Not Found" : id; }

// Splits a host answer at each '@' and keeps empty fields: "a@5@b" gives "a", "5", "b", and "a@"
// gives "a" and an empty field.
std::vector<std::string> SplitAt(const std::string& s) {
  // Starting with one empty field means the result is never empty, so callers may read fields[0]
  // without a check.
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == '@') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// The bounds check lets a short answer be read without running past its end: a missing field is
// converted just like an empty one.
int32_t IntField(const std::vector<std::string>& fields, size_t i) {
  return StringUtil::ToInt32(i < fields.size() ? fields[i] : std::string());
}

}  // namespace

// ---- Push -------------------------------------------------------------------------------------

void JPushHelper::Jpush_Init() {
  QLog::Log("jpush init");
  Activity::CallVoid("Jpush_Init");
}
void JPushHelper::Jpush_Stop() { Activity::CallVoid("Jpush_Stop"); }
void JPushHelper::Jpush_Resume() { Activity::CallVoid("Jpush_Resume"); }
// The raw host answer, which may be empty; GetJpushRegistationID puts the "Not Found" text over
// it.
std::string JPushHelper::Jpush_GetRegistationID() {
  QLog::Log("jpush getID");
  return Activity::CallString("Jpush_GetRegistationID");
}
std::string JPushHelper::GetJpushRegistationID() { return OrNotFound(Jpush_GetRegistationID()); }
void JPushHelper::Jpush_SetTag(const std::string& tag) {
  Activity::CallVoid("Jpush_SetTag", {tag});
}
void JPushHelper::Jpush_SetAlias(const std::string& alias) {
  Activity::CallVoid("Jpush_SetAlias", {alias});
}
void JPushHelper::Jpush_SetPushTime(const std::string& days, const std::string& start,
                                    const std::string& end) {
  Activity::CallVoid("Jpush_SetPushTime", {days, start, end});
}

void MiPushHelper::MiPush_Init() {
  QLog::Log("mipush init");
  Activity::CallVoid("MiPush_Init");
}
void MiPushHelper::MiPush_Close() {
  QLog::Log("mipush close");
  Activity::CallVoid("MiPush_Close");
}
void MiPushHelper::MiPush_Pause() {
  QLog::Log("mipush pause");
  Activity::CallVoid("MiPush_Pause");
}
void MiPushHelper::MiPush_Resume() {
  QLog::Log("mipush resume");
  Activity::CallVoid("MiPush_Resume");
}
void MiPushHelper::MiPush_SetAlias(const std::string& alias) {
  Activity::CallVoid("MiPush_SetAlias", {alias});
}
void MiPushHelper::MiPush_UnSetAlias(const std::string& alias) {
  Activity::CallVoid("MiPush_UnSetAlias", {alias});
}
void MiPushHelper::MiPush_SetUserAccount(const std::string& account) {
  Activity::CallVoid("MiPush_SetUserAccount", {account});
}
void MiPushHelper::MiPush_UnSetUserAccount(const std::string& account) {
  Activity::CallVoid("MiPush_UnSetUserAccount", {account});
}
std::string MiPushHelper::MiPush_GetRegID() { return Activity::CallString("MiPush_GetRegID"); }
std::string MiPushHelper::GetMiPushRegID() { return OrNotFound(MiPush_GetRegID()); }

// The host receives the values by position, so this order is part of the contract with its method:
// id, delay, title, content, period.
void NoticePush::scheduleNotification(int id, int delayMinutes, const std::string& title,
                                      const std::string& content, int periodMinutes) {
  Activity::CallVoid("scheduleNotification", {id, delayMinutes, title, content, periodMinutes});
}
void NoticePush::unscheduleNotification(int idx) {
  Activity::CallVoid("unscheduleNotification", {idx});
}
void NoticePush::unscheduleAllNotifications() { Activity::CallVoid("unscheduleAllNotifications"); }
void NoticePush::readyForNotificationService() {
  Activity::CallVoid("readyForNotificationService");
}

void ReYunTrackHelper::InitReYunTrack() {
  QLog::Log("ReYunTrack init");
  // DitchName is read at the moment of the call, so it must be set before analytics is started.
  Activity::CallVoid("ReYunTrack_Init", {ClientInfo::DitchName});
}

// ---- Location ---------------------------------------------------------------------------------

void LocationService::startUpdatingLocation() {
  QLog::Log(">>>>>>>>>>>>> start update location !!!");
  Activity::CallVoid("startUpdatingLocation");
}
void LocationService::stopUpdatingLocation() {
  QLog::Log(">>>>>>>>>>>>> stop update location !!!");
  Activity::CallVoid("stopUpdatingLocation");
}
// The host answers a double and the cast to float loses digits: between 64 and 128 degrees
// neighbouring floats lie about 0.0000076 degrees apart, a little under a metre of latitude.
float LocationService::getGPSLatitude() {
  QLog::Log(">>>>>>>>>>>>> get GPS Latitude !!!");
  return static_cast<float>(Activity::CallDouble("getLatitude"));
}
float LocationService::getGPSLongitude() {
  QLog::Log(">>>>>>>>>>>>> get GPS longitude !!!");
  return static_cast<float>(Activity::CallDouble("getLongitude"));
}
// Latitude goes into x and longitude into y. They are fetched by two separate host calls, and each
// getter also writes its own log line.
host::Vector2 LocationService::getGPSLocation() {
  QLog::Log(">>>>>>>>>>>>> get GPS Location !!!");
  const float latitude = getGPSLatitude();
  return {latitude, getGPSLongitude()};
}
float LocationService::calcGPSDistance(const host::Vector2& a, const host::Vector2& b) {
  QLog::Log(">>>>>>>>>>>>> calculate the GPS distance !!!");
  // With points from getGPSLocation the host gets latitude, longitude, latitude, longitude; points
  // built elsewhere must keep latitude in x.
  return static_cast<float>(Activity::CallDouble("calcGPSDistance", {a.x, a.y, b.x, b.y}));
}
void LocationService::SetCallBack(host::lua::FunctionRef callback) {
  QLog::Log(">>>>>>>>>>>>> set callback function !!!");
  update_mCallback = std::move(callback);
}
// The argument is ignored: whichever function is passed, the single slot is emptied.
void LocationService::UnsetCallBack(host::lua::FunctionRef) {
  QLog::Log(">>>>>>>>>>>>> unset callback function !!!");
  update_mCallback = {};
}
// Does nothing until the host reports a pending fix. The coordinates are read afresh here, as the
// pending answer itself carries only a yes or no.
void LocationService::update() {
  if (!Activity::CallBool("isPendingUpdate")) return;
  const float latitude = getGPSLatitude();
  const float longitude = getGPSLongitude();
  if (update_mCallback) update_mCallback.Call(latitude, longitude);
  // Cleared last, so a host failure while reading the coordinates leaves the fix pending for the
  // next update. It is cleared without a callback too, so a fix that comes while the slot is empty
  // is not delivered later.
  Activity::CallVoid("setPendingUpdate", {false});
}

// ---- Voice ------------------------------------------------------------------------------------

void IflytekVoiceHelper::VoiceSetPath() {
  Activity::CallVoid("VoiceSetPath", {host::AppPaths::persistentDataPath()});
}
bool IflytekVoiceHelper::VoiceStart(host::lua::FunctionRef finish, host::lua::FunctionRef volume) {
  // Both slots are filled before the host starts, so an early answer cannot reach the handlers of
  // the previous session.
  m_voice_finish_handler = std::move(finish);
  m_volume_change_handler = std::move(volume);
  Activity::CallVoid("VoiceStart");
  // The result is fixed: true says only that the host call returned. The outcome of the
  // recognition comes through OnVoiceFinish.
  return true;
}
bool IflytekVoiceHelper::VoiceStop() {
  Activity::CallVoid("VoiceStop");
  return true;
}
// Leaves both handlers in place, so an answer the host still sends after a cancel is delivered.
bool IflytekVoiceHelper::VoiceCancel() {
  Activity::CallVoid("VoiceCancel");
  return true;
}
void IflytekVoiceHelper::OnVoiceFinish(const std::string& s) {
  if (!m_voice_finish_handler) return;
  const auto fields = SplitAt(s);
  // Tested before the number is parsed, so an error is delivered whatever follows it: "error@x"
  // still gives (false, "error", 0, "").
  if (fields[0] == "error") {
    m_voice_finish_handler.Call(false, std::string("error"), 0, std::string());
    return;
  }
  // Parsed before the handler is called, so a bad number throws without a half-finished delivery.
  // "hello@3@en" gives (true, "hello", 3, "en"); "hello@3" gives an empty last value, and fields
  // after the third are dropped.
  const int32_t number = IntField(fields, 1);
  m_voice_finish_handler.Call(true, fields[0], number,
                              fields.size() > 2 ? fields[2] : std::string());
}
void IflytekVoiceHelper::OnVolumeChange(int volume) {
  if (m_volume_change_handler) m_volume_change_handler.Call(volume);
}

// ---- Image picker -----------------------------------------------------------------------------

bool ImagePicker::OpenPhotoLibrary(host::lua::FunctionRef callback) {
  // The three ways to get a picture share mCallback, so a new request takes over the slot even if
  // an earlier one has not answered yet.
  QLog::Log(">>>>>>>>>>>>> OpenPhotoLibrary");
  mCallback = std::move(callback);
  Activity::CallVoid("TakePhoto", {std::string()});
  return true;
}
bool ImagePicker::TakePhoto(host::lua::FunctionRef callback) {
  mCallback = std::move(callback);
  // The same host method as in OpenPhotoLibrary; only the argument tells the two requests apart.
  Activity::CallVoid("TakePhoto", {std::string("takePhoto")});
  return true;
}
bool ImagePicker::OpenCamera(host::lua::FunctionRef callback) {
  QLog::Log(">>>>>>>>>>>>> OpenCamera");
  mCallback = std::move(callback);
  Activity::CallVoid("openCamera");
  return true;
}
// An empty name is passed on as (false, name) and any other as (true, name), so the callback is
// told about a pick without a file as well.
void ImagePicker::OnPickFinish(const std::string& name) {
  QLog::Log(">>>>>>>>>>>>> OnPickFinish -> {0}", name);
  if (!mCallback) {
    QLog::Log(">>>>on pickfinish failed...");
    return;
  }
  if (name.empty()) {
    QLog::Log(">>>> file_name is nil");
    mCallback.Call(false, name);
  } else {
    QLog::Log(">>>> file_name is not nil");
    mCallback.Call(true, name);
  }
}
bool ImagePicker::ResizeJpegImage(const std::string& source, const std::string& destination,
                                  int width, int height, int quality) {
  QLog::LogWarning("RRR:" + source);
  // Both names are checked before a path is built, so the host gets no path made from a refused
  // name. The caller sees the same false for a refusal and for a resize the host reports as
  // failed; only the log tells them apart.
  if (!SoundRecorder::IsSafeName(source) || !SoundRecorder::IsSafeName(destination)) {
    QLog::LogWarning("ResizeJpegImage refused: a name leaves the cache directory");
    return false;
  }
  const std::string src = host::AppPaths::temporaryCachePath() + source;
  const std::string dest = host::AppPaths::temporaryCachePath() + destination;
  QLog::Log("ResizeJpegImage-- src_file_path = {0}", src);
  QLog::Log("ResizeJpegImage-- dest_file_path = {0}", dest);
  return Activity::CallBool("resizeJpegImage", {src, dest, width, height, quality});
}
std::shared_ptr<host::Texture2D> ImagePicker::ReadFileByPathFromWH(const std::string& path, int w,
                                                                   int h) {
  std::error_code ec;
  // The error_code form keeps a failed lookup from throwing: a missing file or a folder gives
  // null.
  if (!fs::is_regular_file(path, ec)) return nullptr;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  // w and h are only the size the texture is created with before the file's bytes are loaded into
  // it; ReadFileByPath passes 2 by 2.
  auto texture = host::Texture2D::Create(w, h);
  texture->LoadImage(bytes);
  return texture;
}
std::string ImagePicker::getTempPath() { return host::AppPaths::temporaryCachePath(); }

// ---- Recorder ---------------------------------------------------------------------------------

std::string SoundRecorder::RecordRoot() {
  return (fs::path(host::AppPaths::persistentDataPath()) / "record").string();
}

// Judges the text alone, without touching the disk. Parts are compared whole: "local/a.amr" and
// "..a" pass, while "a/../b" is refused although it would end up inside the folder.
bool SoundRecorder::IsSafeName(const std::string& name) {
  // The empty test must come first, because front() on an empty string is undefined.
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    return false;
  }
  for (const auto& part : fs::path(name)) {
    if (part == "..") return false;
  }
  return true;
}

bool SoundRecorder::StartRecord(host::lua::FunctionRef finish, host::lua::FunctionRef volume) {
  m_record_finish_handler = std::move(finish);
  m_volume_change_handler = std::move(volume);
  std::error_code ec;
  // Creates "record" and "local" beneath it in one go; folders that already exist are no error. A
  // failure is only logged, and the host is still asked to record.
  fs::create_directories(fs::path(RecordRoot()) / "local", ec);
  if (ec) QLog::LogWarning("StartRecord: cannot create the record folder: {0}", ec.message());
  // The host gets the data directory itself, not RecordRoot().
  Activity::CallVoid("startRecord", {host::AppPaths::persistentDataPath()});
  return true;
}
bool SoundRecorder::StopRecord() {
  Activity::CallVoid("stopRecord");
  return true;
}
void SoundRecorder::PlayRecord(const std::string& record_path) {
  Activity::CallVoid("playRecord", {record_path, host::AppPaths::persistentDataPath()});
}
void SoundRecorder::EndRecord() { Activity::CallVoid("endRecord"); }

void SoundRecorder::RemoveRecord(const std::string& record) {
  if (!IsSafeName(record)) {
    QLog::LogWarning("RemoveRecord refused: the name leaves the record folder");
    return;
  }
  const fs::path file = fs::path(RecordRoot()) / record;
  std::error_code ec;
  // Only a regular file is removed. A missing name or a folder is passed over silently, and a
  // failed removal is not logged.
  if (fs::is_regular_file(file, ec)) fs::remove(file, ec);
}

// Moves by copying and then deleting the source, replacing an existing destination. Both names are
// relative to the record folder.
void SoundRecorder::MoveRecord(const std::string& source, const std::string& destination) {
  if (!IsSafeName(source) || !IsSafeName(destination)) {
    QLog::LogWarning("MoveRecord refused: a name leaves the record folder");
    return;
  }
  const fs::path root = RecordRoot();
  const auto slash = destination.rfind('/');
  // The destination's folder has to exist before the copy: "day/a.amr" gives "day" under the root,
  // and a name without a slash gives the root itself.
  const fs::path folder = slash == std::string::npos ? root : root / destination.substr(0, slash);
  std::error_code ec;
  fs::create_directories(folder, ec);
  // This call overwrites ec, so a folder that could not be created shows up as the copy's error.
  // Moving a file onto itself is an error here as well, which keeps the removal below from
  // deleting the only copy.
  fs::copy_file(root / source, root / destination, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    QLog::LogWarning("MoveRecord {0} failed: {1}", source, ec.message());
    return;
  }
  // Reached only after a successful copy. If the removal fails, the recording exists under both
  // names and nothing is logged.
  fs::remove(root / source, ec);
}

// "a.amr@7" gives (true, "a.amr", 7) and "error@2" gives (false, "error", 2). Unlike
// OnVoiceFinish, the number is parsed for errors too, so it must be valid there as well.
void SoundRecorder::nativeOnRecordFinish(const std::string& s) {
  const auto fields = SplitAt(s);
  if (!m_record_finish_handler) return;
  const int32_t number = IntField(fields, 1);
  m_record_finish_handler.Call(fields[0] != "error", fields[0], number);
}

void SoundRecorder::nativeOnVolumeChanged(const std::string& s) {
  // The volume comes as text and is parsed before the handler is looked at, so text that does not
  // parse fails even when no handler is set.
  const int32_t volume = StringUtil::ToInt32(s);
  if (m_volume_change_handler) m_volume_change_handler.Call(volume);
}

}  // namespace orv
