#pragma once
// When the runner's next frame is due: one period after the previous one, so that frames never
// outrun the clock (the update's timers count frame time). Frames missed by a stall (the process
// stopped, a slow frame) are not made up for: the frame after the stall comes one period later,
// never several back to back. Main thread only.

#include <chrono>

namespace orv::app {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  FramePacer(int fps, Clock::time_point start)
      : period_(
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps))),
        next_(start) {}

  Clock::time_point next() const { return next_; }
  // A frame starts at `now` (at or after next()).
  void FrameStarted(Clock::time_point now) {
    next_ += period_;
    if (next_ < now) next_ = now + period_;
  }
  // The process comes back from a pause: the next frame is due now.
  void Restart(Clock::time_point now) { next_ = now; }

 private:
  Clock::duration period_;
  Clock::time_point next_;
};

}  // namespace orv::app
