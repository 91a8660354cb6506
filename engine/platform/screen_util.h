#pragma once
// ScreenUtil: screen captures for the Lua logic. A capture copies the screen (or a rectangle of
// it) into a texture after the frame has been drawn, writes it one frame later as a PNG into the
// phone's public screenshot folder "<storage>/DCIM/Screenshots/", has the phone's media scanner
// index the file on a worker thread so that the gallery shows it, and hands the texture to the
// Lua callback back on the main thread. The routine runs on the ScreenshotManager host.
//
// Names from Lua are file names: one holding "/", "\", ".." or a NUL is refused. The storage
// root is the persistent data path cut before its first "Android" (the phone's external storage
// root), or the whole path when it holds none.
//
// Class-wide state; main thread only (the scan's worker touches only the host's media scanner).

#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "host/loop/routine.h"
#include "host/lua/ref.h"
#include "host/render/texture.h"

namespace orv {

class ScreenUtil {
 public:
  static inline int screenshotCount = 0;
  static inline std::string screenshotDir;
  static inline host::lua::FunctionRef ScreenshotOnComplete;
  // The local time of the default names (tests fix it).
  static inline std::function<std::tm()> LocalTime;

  static void SetOnCompleteLuaFunction(const host::lua::FunctionRef& fn);
  static void Screenshots(const std::string& picture_name, float pos_x, float pos_y, float shot_w,
                          float shot_h);

  // "Screenshot_{y}_{M}_{d}_{H}_{m}_{s}_{count}.png" for an empty name, else "<name>.png".
  static std::string FileName(const std::string& picture_name);
  // The folder of the captures, ending with "/".
  static std::string ScreenshotFolder();
  // The texture as an 8-bit RGB PNG; empty when it holds no pixels.
  static std::string EncodeToPNG(const host::Texture2D& texture);

  // Everything back as at start (a fresh engine). Listed in the InstanceRegistry by the callback
  // setter, a capture and the Lua binding, through which the scripts write the fields.
  static void Reset();

 private:
  static host::Routine Capture(std::string file_name, std::string path, float pos_x, float pos_y,
                               float shot_w, float shot_h);
};

}  // namespace orv
