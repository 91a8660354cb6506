#pragma once
// The device screen of the stand-in platform: size in pixels, dots per inch, the safe area (the
// part free of notches and rounded corners), full-screen state, the sleep timeout and the
// orientation. Nothing is drawn; the values are what the runner and the tests set, and what the
// engine layer and Lua read. Defaults: a 1080 x 1920 portrait phone, dpi unknown (0), the whole
// screen safe. Main thread only.

#include "host/math/rect.h"

namespace orv::host {

enum class ScreenOrientation : int {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  AutoRotation = 5,
};

class Screen {
 public:
  // Sleep timeouts besides a number of seconds.
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;

  static int width();
  static int height();
  static float dpi();
  static bool fullScreen();
  // In pixels, origin at the bottom-left corner.
  static Rect safeArea();
  static int sleepTimeout();
  static ScreenOrientation orientation();

  // Sizes of 0 or less are refused (logged) and change nothing. A new size makes the whole screen
  // safe again.
  static bool SetResolution(int width, int height, bool fullscreen);
  // Size and safe area stay.
  static void SetFullScreen(bool fullscreen);
  // Negative dpi is refused (logged).
  static bool SetDpi(float dpi);
  // A rectangle that is empty or reaches outside the screen is refused (logged).
  static bool SetSafeArea(const Rect& area);
  // Seconds, or NeverSleep / SystemSetting; other negative values are refused (logged).
  static bool SetSleepTimeout(int timeout);
  // Unknown is refused (logged). Turning between portrait and landscape swaps width and height
  // (and resets the safe area), as a turned device reports.
  static bool SetOrientation(ScreenOrientation orientation);

  // Back to the defaults (tests).
  static void Reset();
};

}  // namespace orv::host
