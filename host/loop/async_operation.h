#pragma once
// An operation of the host that finishes over later frames (a bundle load, an unload of unused
// assets, a web request). A routine can `co_await` a shared_ptr to one; other code polls isDone()
// or attaches a completion callback. Main thread only; the host marks it complete from its own
// per-frame work, never from a worker thread.

#include <functional>
#include <vector>

namespace orv::host {

class AsyncOperation {
 public:
  AsyncOperation() = default;
  AsyncOperation(const AsyncOperation&) = delete;
  AsyncOperation& operator=(const AsyncOperation&) = delete;
  virtual ~AsyncOperation() = default;

  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.0f : progress_; }
  int priority() const { return priority_; }
  void SetPriority(int p) { priority_ = p; }

  // Runs `callback` when the operation completes, or at once when it already has.
  void OnCompleted(std::function<void(AsyncOperation&)> callback);

  // Host side.
  void SetProgress(float p) { progress_ = p; }
  // Marks done and runs the completion callbacks once, in the order they were attached. An
  // exception from a callback is logged and the remaining callbacks still run.
  void Complete();

 private:
  bool done_ = false;
  float progress_ = 0.0f;
  int priority_ = 0;
  std::vector<std::function<void(AsyncOperation&)>> completed_;
};

}  // namespace orv::host
