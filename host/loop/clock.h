#pragma once
// Where real time since start-up comes from: the wall clock in the runner, a stepped clock in
// tests (it moves only when a frame is run or when a test advances it). Main thread only.

#include <chrono>

namespace orv::host {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the clock was made.
  virtual double Now() const = 0;
  // Called by Host::Frame(dt) before the frame runs; a stepped clock moves by dt.
  virtual void OnFrame(double dt) {}
};

class RealClock : public Clock {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()) {}
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

class SteppedClock : public Clock {
 public:
  double Now() const override { return now_; }
  void OnFrame(double dt) override { now_ += dt; }
  void Advance(double seconds) { now_ += seconds; }

 private:
  double now_ = 0.0;
};

}  // namespace orv::host
