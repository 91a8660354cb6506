/*
 * Counts vibrations and stores movie requests in one function-local State, which the two readers
 * expose and Reset replaces with a fresh one.
 */
#include "host/screen/handheld.h"

namespace orv::host {
namespace {

struct State {
  int vibrations = 0;
  std::vector<Handheld::MovieRequest> movies;
};

State& S() {
  static State state;
  return state;
}

}  // namespace

void Handheld::Vibrate() { ++S().vibrations; }

void Handheld::PlayFullScreenMovie(const std::string& path, const Color& background,
                                   FullScreenMovieControlMode controlMode,
                                   FullScreenMovieScalingMode scalingMode) {
  S().movies.push_back({path, background, controlMode, scalingMode});
}

int Handheld::vibrationCount() { return S().vibrations; }
// Refers to the live list: later requests may move its elements and Reset empties it.
const std::vector<Handheld::MovieRequest>& Handheld::movieRequests() { return S().movies; }
void Handheld::Reset() { S() = State(); }

}  // namespace orv::host
