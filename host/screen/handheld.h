#pragma once
// The phone's handheld services of the stand-in platform: vibration and the full-screen movie
// player. Nothing vibrates or plays; each request is recorded, in order, for the runner's log and
// for tests. Process-wide; main thread only.

#include <string>
#include <vector>

#include "host/math/color.h"

namespace orv::host {

enum class FullScreenMovieControlMode : int {
  Full = 0,
  Minimal = 1,
  CancelOnInput = 2,
  Hidden = 3
};
enum class FullScreenMovieScalingMode : int { None = 0, AspectFit = 1, AspectFill = 2, Fill = 3 };

class Handheld {
 public:
  struct MovieRequest {
    std::string path;
    Color background;
    FullScreenMovieControlMode controlMode = FullScreenMovieControlMode::Full;
    FullScreenMovieScalingMode scalingMode = FullScreenMovieScalingMode::AspectFit;
  };

  static void Vibrate();
  static void PlayFullScreenMovie(const std::string& path, const Color& background,
                                  FullScreenMovieControlMode controlMode,
                                  FullScreenMovieScalingMode scalingMode);

  static int vibrationCount();
  static const std::vector<MovieRequest>& movieRequests();
  // Forgets every request (tests).
  static void Reset();
};

}  // namespace orv::host
