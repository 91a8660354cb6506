/*
 * Turns a capture request into a PNG file, a media scan and a Lua callback. Screenshots does the
 * immediate part: it checks the name, fixes the file name and path, raises the count, prepares the
 * folder and hands the Capture routine to the manager. Capture then spreads its work over several
 * frames and keeps its own copies of name and path, so a later request cannot redirect it. The
 * callback is the exception: it is read from the class-wide field at the very end, so a running
 * capture calls whichever function is set by then.
 */
#include "engine/platform/screen_util.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <vector>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/instance_registry.h"
#include "engine/log/q_log.h"
#include "engine/ui/screenshot_manager.h"
#include "host/activity/host_activity.h"
#include "host/files/app_paths.h"
#include "host/files/files.h"
#include "host/image/image_codec.h"
#include "host/log/host_log.h"
#include "host/lua/call.h"
#include "host/screen/screen.h"
#include "host/threads/thread.h"

namespace orv {
namespace {

std::tm Now() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

void EnsureHost() {
  if (!ScreenshotManager::Instance()) ScreenshotManager::Init();
}

// The explicit length 3 keeps the NUL in the searched set; without it the literal would end before
// that character. An empty name passes and later gets the default name, while "a..b" is refused
// although it holds no slash.
bool SafeFileName(const std::string& name) {
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
         name.find("..") == std::string::npos;
}

// The media scan of one file on its own thread; the capture routine waits for `done`.
struct MediaScan {
  explicit MediaScan(std::string path) : path(std::move(path)) {}
  // The worker uses this object's members, so destruction has to wait for it, also when the
  // routine is dropped in the middle of the scan.
  ~MediaScan() { worker.Join(); }
  void Start() {
    worker = host::threads::Thread([this] {
      try {
        host::Activity::CallStatic("android.media.MediaScannerConnection", "scanFile",
                                   {std::vector<std::string>{path}});
      } catch (const std::exception& e) {
        error = e.what();
      }
      // Set last, on success and on failure alike: a reader that sees true may then read `error`
      // without a lock.
      done = true;
    });
    // Without a worker nobody else would set `done`, and the waiting routine would never go on.
    if (!worker.started()) {
      error = "no thread for the media scan";
      done = true;
    }
  }
  std::string path;
  std::string error;  // written by the worker before `done`
  std::atomic<bool> done{false};
  host::threads::Thread worker;
};

}  // namespace

void ScreenUtil::SetOnCompleteLuaFunction(const host::lua::FunctionRef& fn) {
  EnsureHost();
  ScreenshotOnComplete = fn;
  InstanceRegistry::Register(&Reset);
}

std::string ScreenUtil::FileName(const std::string& picture_name) {
  if (!picture_name.empty()) return picture_name + ".png";
  // One reading of the clock, so that the stamp never mixes two seconds.
  const std::tm t = LocalTime ? LocalTime() : Now();
  const auto n = [](int v) { return std::to_string(v); };
  // Numbers are not padded, and tm counts years from 1900 and months from 0: tm_year 100 and
  // tm_mon 2 give "2000_3".
  return "Screenshot_" + n(t.tm_year + 1900) + "_" + n(t.tm_mon + 1) + "_" + n(t.tm_mday) + "_" +
         n(t.tm_hour) + "_" + n(t.tm_min) + "_" + n(t.tm_sec) + "_" + n(screenshotCount) + ".png";
}

std::string ScreenUtil::ScreenshotFolder() {
  std::string root = host::AppPaths::persistentDataPath();
  // "/storage/emulated/0/Android/data/app/files" is cut to "/storage/emulated/0/"; the loop below
  // drops the slash so that the result does not hold "//DCIM".
  if (const auto at = root.find("Android"); at != std::string::npos) root.erase(at);
  while (!root.empty() && root.back() == '/') root.pop_back();
  return root + "/DCIM/Screenshots/";
}

std::string ScreenUtil::EncodeToPNG(const host::Texture2D& texture) {
  host::image::Image image{texture.width(), texture.height(), texture.pixels()};
  return host::image::EncodePng(image, false);
}

void ScreenUtil::Screenshots(const std::string& picture_name, float pos_x, float pos_y,
                             float shot_w, float shot_h) {
  EnsureHost();
  if (!SafeFileName(picture_name)) {
    QLog::LogError("ScreenUtil: refused the screenshot name {0}", picture_name);
    return;
  }
  // Both sizes must be zero to mean the whole screen; 0 by 200 is passed on as it stands.
  if (shot_w == 0 && shot_h == 0) {
    shot_w = static_cast<float>(host::Screen::width());
    shot_h = static_cast<float>(host::Screen::height());
  }
  // Built before the count rises, so the first default name after a Reset ends in "_0.png".
  const std::string file_name = FileName(picture_name);
  InstanceRegistry::Register(&Reset);
  ++screenshotCount;
  screenshotDir = ScreenshotFolder();
  std::string error;
  // A failure here is logged but does not end the request; the write in Capture then reports its
  // own error.
  if (!host::Files::Current().Exists(screenshotDir) &&
      !host::Files::Current().CreateDirectories(screenshotDir, &error))
    QLog::LogError("ScreenUtil: cannot make {0}: {1}", screenshotDir, error);
  auto manager = ScreenshotManager::Instance();
  if (!manager) return;
  manager->StartContinueIterator(
      Capture(file_name, screenshotDir + file_name, pos_x, pos_y, shot_w, shot_h));
}

host::Routine ScreenUtil::Capture(std::string file_name, std::string path, float pos_x, float pos_y,
                                  float shot_w, float shot_h) {
  co_await CommonProxy::EndForFrame;
  auto texture = host::Texture2D::Create(static_cast<int>(shot_w), static_cast<int>(shot_h),
                                         host::TextureFormat::RGB24, false, file_name);
  texture->ReadPixels(host::Rect(pos_x, pos_y, shot_w, shot_h), 0, 0);
  texture->Apply();
  co_await host::NextFrame();

  const std::string png = EncodeToPNG(*texture);
  std::string error = png.empty() ? "nothing captured" : "";
  // The empty check comes first so that no empty file is written. On either failure the routine
  // ends without calling the Lua callback.
  if (png.empty() || !host::AtomicWrite(host::Files::Current(), path, png, &error)) {
    QLog::LogError("ScreenUtil: the screenshot {0} was not written: {1}", path, error);
    co_return;
  }
  auto scan = std::make_shared<MediaScan>(path);
  scan->Start();
  // The predicate holds no owning copy: the frame owns the scan until the routine ends.
  const MediaScan* watched = scan.get();
  co_await host::Until([watched] { return watched->done.load(); });
  // A failed scan is logged only: the file is already written, so the callback still runs.
  if (!scan->error.empty()) host::HostLog::LogError("media scan of " + path + ": " + scan->error);

  // Frames have passed since the texture was made, so it may have been destroyed meanwhile.
  if (host::Alive(texture) && ScreenshotOnComplete) ScreenshotOnComplete.Call(texture);
  host::HostLog::Log("Screenshot onComplete");
}

void ScreenUtil::Reset() {
  screenshotCount = 0;
  screenshotDir.clear();
  ScreenshotOnComplete.Release();
  LocalTime = nullptr;
}

}  // namespace orv
