/*
 * Keeps a process-wide list of started coroutines and resumes them when their recorded wait is
 * over. Routines awaited inline form a chain of frames sharing one RoutineState, where
 * await_suspend writes what is waited for and which frame to resume. RunWaiting and RunEndOfFrame
 * test that record and go through Resume, which clears it and runs the innermost frame on. Ended
 * states stay listed until Compact or Reset.
 */
#include "host/loop/routine.h"

#include <string>
#include <utility>
#include <vector>

#include "host/log/host_log.h"
#include "host/loop/async_operation.h"
#include "host/loop/time.h"

namespace orv::host {
namespace internal {

enum class WaitKind { kNone, kNextFrame, kEndOfFrame, kSeconds, kUntil, kRoutine, kAsync };

struct RoutineState {
  const Component* owner = nullptr;
  Routine root;                     // owns the outermost frame
  std::coroutine_handle<> current;  // the innermost frame, the one to resume
  WaitKind wait = WaitKind::kNone;
  // Frame number in which the wait began. RunWaiting skips the state until the count has passed
  // it, so a wait begun in frame 7 is first tested in frame 8.
  int wait_frame = 0;
  double due = 0.0;
  std::function<bool()> pred;
  std::weak_ptr<RoutineState> awaited;
  std::shared_ptr<AsyncOperation> op;
  bool done = false;
  bool stopped = false;
  bool running = false;

  void SetWait(WaitKind kind, std::coroutine_handle<> h) {
    wait = kind;
    current = h;
    wait_frame = Time::frameCount();
  }
  bool ended() const { return done || stopped; }
  void DestroyFrames() { root = Routine(); }
};

}  // namespace internal

using internal::RoutineState;
using internal::WaitKind;

namespace {

std::vector<std::shared_ptr<RoutineState>>& States() {
  static auto* states = new std::vector<std::shared_ptr<RoutineState>>();
  return *states;
}

std::string Describe(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown exception";
  }
}

void Resume(const std::shared_ptr<RoutineState>& s) {
  if (s->ended() || s->running || !s->current) return;
  s->running = true;
  // The old wait is cleared before the resume, because the coroutine may record its next wait
  // before resume() returns and clearing later would wipe that out.
  s->wait = WaitKind::kNone;
  s->pred = nullptr;
  s->op.reset();
  s->awaited.reset();
  s->current.resume();
  s->running = false;
  if (s->ended()) s->DestroyFrames();
}

void Stop(const std::shared_ptr<RoutineState>& s) {
  if (!s || s->ended()) return;
  s->stopped = true;
  // A routine that stops itself (or is stopped from code it called) is destroyed once it has
  // suspended, by Resume.
  if (!s->running) s->DestroyFrames();
}

}  // namespace

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

// Points the shared state at the inner frame, so that waits inside it are recorded for the whole
// chain, then returns its handle, which starts the inner routine at once.
std::coroutine_handle<> Routine::await_suspend(Handle awaiting) noexcept {
  promise_type& inner = h_.promise();
  inner.parent = awaiting;
  inner.state = awaiting.promise().state;
  if (inner.state) inner.state->current = h_;
  return h_;
}

void Routine::await_resume() {
  if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
}

// An inner routine hands control straight back to its parent within the same resume, leaving its
// error for await_resume to rethrow there. The outermost one has no parent: it is marked done, its
// error is logged, and the no-op handle returns control to Resume, which destroys the frames.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (p.parent) {
    if (p.state) p.state->current = p.parent;
    return p.parent;
  }
  if (p.state) p.state->done = true;
  if (p.error) HostLog::LogException("Routine ended by an exception: " + Describe(p.error));
  return std::noop_coroutine();
}

bool RoutineHandle::running() const {
  auto s = state_.lock();
  return s && !s->ended();
}

void NextFrame::await_suspend(Routine::Handle h) const {
  h.promise().state->SetWait(WaitKind::kNextFrame, h);
}

void EndOfFrame::await_suspend(Routine::Handle h) const {
  h.promise().state->SetWait(WaitKind::kEndOfFrame, h);
}

void Seconds::await_suspend(Routine::Handle h) const {
  RoutineState* s = h.promise().state;
  s->SetWait(WaitKind::kSeconds, h);
  // A wait of 1.5 s begun at time 2.0 is due at 3.5. This is scaled time, so a time scale of 0
  // holds the wait.
  s->due = Time::timeAsDouble() + seconds;
}

bool Until::await_ready() const { return !pred || pred(); }

void Until::await_suspend(Routine::Handle h) {
  RoutineState* s = h.promise().state;
  s->SetWait(WaitKind::kUntil, h);
  s->pred = std::move(pred);
}

void WaitRoutine::await_suspend(Routine::Handle h) const {
  RoutineState* s = h.promise().state;
  s->SetWait(WaitKind::kRoutine, h);
  s->awaited = handle.state_;
}

bool WaitAsync::await_ready() const { return !op || op->isDone(); }

void WaitAsync::await_suspend(Routine::Handle h) const {
  RoutineState* s = h.promise().state;
  s->SetWait(WaitKind::kAsync, h);
  s->op = op;
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
  if (!routine.valid()) return {};
  auto s = std::make_shared<RoutineState>();
  s->owner = owner;
  s->root = std::move(routine);
  // Must be set before Resume, since the awaiters write through this pointer. It can be raw
  // because the state owns the frame.
  s->root.h_.promise().state = s.get();
  s->current = s->root.h_;
  States().push_back(s);
  Resume(s);
  return RoutineHandle(s);
}

void RoutineScheduler::Stop(const RoutineHandle& handle) { host::Stop(handle.state_.lock()); }

void RoutineScheduler::StopAllOf(const Component* owner) {
  if (!owner) return;
  auto& states = States();
  // Indexed, with the size read again on each turn: destroying a frame runs destructors that may
  // start routines and grow the vector.
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i]->owner == owner) host::Stop(states[i]);
  }
}

void RoutineScheduler::RunWaiting() {
  auto& states = States();
  const int frame = Time::frameCount();
  const double now = Time::timeAsDouble();
  const size_t n = states.size();  // routines started during this pass wait for the next one
  for (size_t i = 0; i < n && i < states.size(); ++i) {
    std::shared_ptr<RoutineState> s = states[i];
    if (s->ended() || s->running || s->wait_frame >= frame) continue;
    bool ready = false;
    switch (s->wait) {
      case WaitKind::kNextFrame:
        ready = true;
        break;
      case WaitKind::kSeconds:
        // Summed frame times drift by rounding; a wait due within a microsecond is due.
        ready = now + 1e-6 >= s->due;
        break;
      case WaitKind::kUntil:
        try {
          ready = !s->pred || s->pred();
        } catch (const std::exception& e) {
          HostLog::LogException(std::string("Routine wait condition threw: ") + e.what());
          host::Stop(s);
        } catch (...) {
          HostLog::LogException("Routine wait condition threw");
          host::Stop(s);
        }
        break;
      case WaitKind::kRoutine: {
        // List order matters: an awaited routine that ends earlier in this pass releases its
        // waiter in the same pass, while one placed later in the list releases it next frame.
        auto awaited = s->awaited.lock();
        ready = !awaited || awaited->ended();
        break;
      }
      case WaitKind::kAsync:
        ready = !s->op || s->op->isDone();
        break;
      case WaitKind::kEndOfFrame:
      case WaitKind::kNone:
        break;
    }
    if (ready) Resume(s);
  }
}

void RoutineScheduler::RunEndOfFrame() {
  auto& states = States();
  const size_t n = states.size();
  // wait_frame is not checked, so a wait begun earlier in this frame ends in it. A routine that
  // waits for the end of frame again during this pass has already been visited and resumes next
  // frame.
  for (size_t i = 0; i < n && i < states.size(); ++i) {
    std::shared_ptr<RoutineState> s = states[i];
    if (s->wait == WaitKind::kEndOfFrame && !s->ended()) Resume(s);
  }
}

void RoutineScheduler::Compact() {
  // A stopped routine still on the call stack is kept, since Resume has yet to destroy its frames.
  std::erase_if(States(),
                [](const std::shared_ptr<RoutineState>& s) { return s->ended() && !s->running; });
}

void RoutineScheduler::Reset() {
  // Move out first: destroying a frame runs destructors of its locals, which may start or stop
  // routines.
  auto states = std::move(States());
  States().clear();
  for (auto& s : states) host::Stop(s);
}

int RoutineScheduler::count() {
  int n = 0;
  for (const auto& s : States())
    if (!s->ended()) ++n;
  return n;
}

}  // namespace orv::host
