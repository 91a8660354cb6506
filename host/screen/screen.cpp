/*
 * Holds the simulated screen's values in one process-wide ScreenState, which plain getters read
 * and checked setters change. A setter that refuses its input logs it, returns false and leaves
 * the state as it was. Size, safe area and orientation depend on each other: SetOrientation goes
 * through SetResolution when the screen turns, and SetResolution resets the safe area, so a custom
 * safe area has to be set after both.
 */
#include "host/screen/screen.h"

#include <string>

#include "host/log/host_log.h"

namespace orv::host {
namespace {

struct ScreenState {
  int width = 1080;
  int height = 1920;
  float dpi = 0.0f;
  bool full_screen = true;
  // Must cover the default width and height above, since Reset restores these initialisers without
  // going through SetResolution.
  Rect safe_area{0.0f, 0.0f, 1080.0f, 1920.0f};
  int sleep_timeout = Screen::SystemSetting;
  ScreenOrientation orientation = ScreenOrientation::Portrait;
};

ScreenState& St() {
  static ScreenState s;
  return s;
}

// Unknown and AutoRotation belong to neither this group nor the portrait one.
bool IsLandscape(ScreenOrientation o) {
  return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}

bool IsPortrait(ScreenOrientation o) {
  return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
}

}  // namespace

int Screen::width() { return St().width; }
int Screen::height() { return St().height; }
float Screen::dpi() { return St().dpi; }
bool Screen::fullScreen() { return St().full_screen; }
Rect Screen::safeArea() { return St().safe_area; }
int Screen::sleepTimeout() { return St().sleep_timeout; }
ScreenOrientation Screen::orientation() { return St().orientation; }

bool Screen::SetResolution(int width, int height, bool fullscreen) {
  if (width <= 0 || height <= 0) {
    HostLog::LogError("Screen.SetResolution refused " + std::to_string(width) + " x " +
                      std::to_string(height));
    return false;
  }
  ScreenState& s = St();
  s.width = width;
  s.height = height;
  s.full_screen = fullscreen;
  // The old safe area could reach past the new edges, so it is rebuilt from the new size.
  s.safe_area = Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
  return true;
}

void Screen::SetFullScreen(bool fullscreen) { St().full_screen = fullscreen; }

bool Screen::SetDpi(float dpi) {
  if (!(dpi >= 0.0f)) {  // also refuses NaN
    HostLog::LogError("Screen.SetDpi refused " + std::to_string(dpi));
    return false;
  }
  St().dpi = dpi;
  return true;
}

bool Screen::SetSafeArea(const Rect& area) {
  const ScreenState& s = St();
  // Edges may touch the border: on a 1080 x 1920 screen, y 100 with height 1820 ends at 1920 and
  // passes, while height 1821 is refused. A NaN in any field fails its comparison and is refused
  // too.
  const bool inside = area.x >= 0.0f && area.y >= 0.0f && area.width > 0.0f && area.height > 0.0f &&
                      area.x + area.width <= static_cast<float>(s.width) &&
                      area.y + area.height <= static_cast<float>(s.height);
  if (!inside) {
    HostLog::LogError("Screen.SetSafeArea refused (" + std::to_string(area.x) + ", " +
                      std::to_string(area.y) + ", " + std::to_string(area.width) + ", " +
                      std::to_string(area.height) + ")");
    return false;
  }
  St().safe_area = area;
  return true;
}

bool Screen::SetSleepTimeout(int timeout) {
  // Zero and positive seconds pass, as do the two named values -1 and -2; -3 is the first number
  // below them to be refused.
  if (timeout < 0 && timeout != NeverSleep && timeout != SystemSetting) {
    HostLog::LogError("Screen.SetSleepTimeout refused " + std::to_string(timeout));
    return false;
  }
  St().sleep_timeout = timeout;
  return true;
}

bool Screen::SetOrientation(ScreenOrientation orientation) {
  const int value = static_cast<int>(orientation);
  // The range check relies on Portrait being the lowest accepted enumerator and AutoRotation the
  // highest.
  if (value < static_cast<int>(ScreenOrientation::Portrait) ||
      value > static_cast<int>(ScreenOrientation::AutoRotation)) {
    HostLog::LogError("Screen.SetOrientation refused " + std::to_string(value));
    return false;
  }
  ScreenState& s = St();
  // Compares the old orientation with the new one, so it must run before the assignment below.
  // Moving to or from AutoRotation, or between the two landscape sides, keeps the size.
  const bool turned = (IsPortrait(s.orientation) && IsLandscape(orientation)) ||
                      (IsLandscape(s.orientation) && IsPortrait(orientation));
  s.orientation = orientation;
  // Height and width are passed by value, so the swap needs no temporary: 1080 x 1920 in Portrait
  // becomes 1920 x 1080 in LandscapeLeft.
  if (turned) SetResolution(s.height, s.width, s.full_screen);
  return true;
}

void Screen::Reset() { St() = ScreenState{}; }

}  // namespace orv::host
