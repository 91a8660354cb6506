#pragma once
// Routines: C++20 coroutines resumed by the frame loop, started on a component.
//
//   host::Routine Blink(MyComp* self) {
//     co_await host::Seconds(1.5);            // resumes on the first frame at least 1.5 s later
//     co_await host::NextFrame();             // next frame, after the per-frame callbacks
//     co_await host::EndOfFrame();            // this frame, after the late callbacks
//     co_await host::Until([&] { return ready; });
//     co_await Other();                       // runs Other inside this routine until it ends
//     co_await handle;                        // a routine started elsewhere (RoutineHandle)
//     co_await op;                            // std::shared_ptr<AsyncOperation>
//   }
//   auto h = comp->StartRoutine(Blink(comp));   comp->StopRoutine(h);
//
// A started routine runs at once up to its first wait. Every wait except EndOfFrame and a wait
// that is already satisfied resumes no earlier than the next frame. Stopping a routine, destroying
// its component or deactivating the component's scene object ends it: its frame (and the frames
// of routines it awaits inline) is destroyed, so locals are released and nothing after the wait
// runs. An exception escaping a routine is logged as an exception and ends that routine only.
//
// Ownership: the loop owns started routines; a Routine not yet started owns its own frame and
// destroys it unrun when dropped. Handles are weak and may outlive the routine. Main thread only.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

namespace orv::host {

class Component;
class AsyncOperation;

namespace internal {
struct RoutineState;
}

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    internal::RoutineState* state = nullptr;
    std::coroutine_handle<> parent;  // the routine awaiting this one inline, if any
    std::exception_ptr error;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return static_cast<bool>(h_); }

  // Awaiting a routine inline.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle awaiting) noexcept;
  void await_resume();  // rethrows what escaped the inner routine

 private:
  explicit Routine(Handle h) : h_(h) {}
  Handle release() {
    Handle h = h_;
    h_ = nullptr;
    return h;
  }
  Handle h_;
  friend struct internal::RoutineState;
  friend class RoutineHandle;
  friend class RoutineScheduler;
};

// A weak reference to a started routine. Empty when the start was refused.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  // True while the routine has neither finished nor been stopped.
  bool running() const;
  explicit operator bool() const { return running(); }
  bool operator==(const RoutineHandle& o) const {
    return !state_.owner_before(o.state_) && !o.state_.owner_before(state_);
  }

 private:
  explicit RoutineHandle(std::weak_ptr<internal::RoutineState> s) : state_(std::move(s)) {}
  std::weak_ptr<internal::RoutineState> state_;
  friend struct internal::RoutineState;
  friend class RoutineScheduler;
  friend struct WaitRoutine;
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Scaled time (Time::time()).
struct Seconds {
  explicit Seconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Checked once per frame after the per-frame callbacks; an exception from the predicate ends the
// routine and is logged.
struct Until {
  explicit Until(std::function<bool()> p) : pred(std::move(p)) {}
  std::function<bool()> pred;
  bool await_ready() const;
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

struct WaitRoutine {
  RoutineHandle handle;
  bool await_ready() const { return !handle.running(); }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
inline WaitRoutine operator co_await(const RoutineHandle& h) { return WaitRoutine{h}; }

struct WaitAsync {
  std::shared_ptr<AsyncOperation> op;
  bool await_ready() const;
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
inline WaitAsync operator co_await(std::shared_ptr<AsyncOperation> op) {
  return WaitAsync{std::move(op)};
}

// The loop's side. Component::StartRoutine and StopRoutine are the usual entry points.
class RoutineScheduler {
 public:
  // Starts `routine` owned by `owner` (null: owned by the host itself, ended only by Stop or
  // Reset) and runs it up to its first wait.
  static RoutineHandle Start(Component* owner, Routine routine);
  static void Stop(const RoutineHandle& handle);
  static void StopAllOf(const Component* owner);
  // Resumes every routine whose wait (other than end of frame) is over; each at most once.
  static void RunWaiting();
  // Resumes the routines that waited for the end of this frame.
  static void RunEndOfFrame();
  // Forgets finished and stopped routines.
  static void Compact();
  // Ends every routine (tests, shutdown).
  static void Reset();
  static int count();
};

}  // namespace orv::host
