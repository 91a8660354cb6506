/*
 * Checks when routines (coroutines owned by a component) resume, how they end and what happens to
 * their errors. Tests start a routine on a Recorder, step frames of a fixed length and compare the
 * frame numbers the routine noted with Mark. The fixture resets the host and the log around each
 * test, which also ends routines that loop forever. AsyncOperation is tested both as something to
 * await and on its own.
 */
#include "host/loop/routine.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/log/host_log.h"
#include "host/loop/async_operation.h"
#include "host/loop/host.h"
#include "host/loop/time.h"
#include "tests/host/loop/recorder.h"

namespace orv::host {
namespace {

using test::Events;
using test::Recorder;

constexpr double kFrame = 1.0 / 30.0;

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    HostLog::Reset();
    HostLog::SetConsoleEnabled(false);
    Events().clear();
    obj_ = SceneObject::Create("r");
    comp_ = obj_->AddComponent<Recorder>();
  }
  void TearDown() override {
    Host::Reset();
    HostLog::Reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Host::Frame(kFrame);
  }
  std::shared_ptr<SceneObject> obj_;
  std::shared_ptr<Recorder> comp_;
};

// Records the frame on which each step ran.
struct Log {
  std::vector<int> frames;
  void Mark() { frames.push_back(Time::frameCount()); }
};

// Started in frame 1 it marks frame 3, after two waits of one frame each.
Routine Inner(Log* log) {
  co_await NextFrame();
  co_await NextFrame();
  log->Mark();
}

TEST_F(RoutineTest, EachWaitResumesOnTheRightFrame) {
  // The case that awaits the operation captures this variable by reference, so the loop below can
  // put in a fresh operation and the routine body sees it.
  auto op = std::make_shared<AsyncOperation>();
  comp_->on_update = [&](Recorder&) {
    if (Time::frameCount() == 5) op->Complete();
  };
  struct Case {
    const char* what;
    std::function<Routine(Log*)> body;
    std::vector<int> want;  // frames of each Mark
  } cases[] = {
      {"next frame",
       [](Log* l) -> Routine {
         l->Mark();
         co_await NextFrame();
         l->Mark();
       },
       {1, 2}},
      // Started in frame 1 (time 1/30): the first frame at or past 1/30 + 1.5 s is frame 46.
      {"1.5 seconds at 30 fps",
       [](Log* l) -> Routine {
         co_await Seconds(1.5);
         l->Mark();
       },
       {46}},
      {"zero seconds still waits a frame",
       [](Log* l) -> Routine {
         co_await Seconds(0);
         l->Mark();
       },
       {2}},
      {"until",
       [](Log* l) -> Routine {
         co_await Until([] { return Time::frameCount() >= 10; });
         l->Mark();
       },
       {10}},
      {"until already true",
       [](Log* l) -> Routine {
         // A condition that already holds costs no frame: the mark stays in frame 1, unlike
         // Seconds(0), which resumes in frame 2.
         co_await Until([] { return true; });
         l->Mark();
       },
       {1}},
      {"end of frame",
       [](Log* l) -> Routine {
         // The first wait ends within the frame that started the routine, the second one a frame
         // later.
         co_await EndOfFrame();
         l->Mark();
         co_await EndOfFrame();
         l->Mark();
       },
       {1, 2}},
      {"inline routine",
       [](Log* l) -> Routine {
         // The outer routine goes on in the same frame in which Inner ends, so both marks read 3.
         co_await Inner(l);
         l->Mark();
       },
       {3, 3}},
      {"async operation",
       [&op](Log* l) -> Routine {
         // Capturing is fine here because the lambda lives in the cases array, which outlasts the
         // run. The operation completes in the Update of frame 5, and the routine resumes in that
         // same frame.
         co_await op;
         l->Mark();
       },
       {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new host, so frame numbers count from 1 again.
    Host::Reset();
    Events().clear();
    op = std::make_shared<AsyncOperation>();
    obj_ = SceneObject::Create("r");
    comp_ = obj_->AddComponent<Recorder>();
    comp_->on_update = [&](Recorder&) {
      if (Time::frameCount() == 5) op->Complete();
    };
    Log log;
    // Start inside the first frame, as a component's Start would.
    comp_->on_start = [&](Recorder& r) { r.StartRoutine(c.body(&log)); };
    // Long enough for the slowest case, which marks frame 46.
    Frames(50);
    EXPECT_EQ(log.frames, c.want);
  }
}

TEST_F(RoutineTest, AwaitingAStartedRoutineWaitsForItsEnd) {
  Log log;
  // The log is passed as a parameter and not captured. Parameters are copied into the coroutine
  // frame, whereas captures live in the lambda object, a temporary that is gone before the routine
  // resumes.
  auto worker = comp_->StartRoutine([](Log* l) -> Routine {
    co_await Seconds(0.2);  // ends in frame 6 (time 0.2)
    l->Mark();
  }(&log));
  comp_->StartRoutine([](Log* l, RoutineHandle h) -> Routine {
    // Awaiting a handle waits for the routine that is already running. It resumes in the frame in
    // which the worker ends, hence 6 twice.
    co_await h;
    l->Mark();
  }(&log, worker));
  Frames(10);
  EXPECT_EQ(log.frames, (std::vector<int>{6, 6}));
  EXPECT_FALSE(worker.running());
}

// The loop has no end of its own; the host reset in TearDown clears it away.
TEST_F(RoutineTest, EndOfFrameRunsAfterLateCallbacks) {
  comp_->StartRoutine([](Recorder* r) -> Routine {
    while (true) {
      co_await EndOfFrame();
      r->Add("EndOfFrame");
    }
  }(comp_.get()));
  // Drops the Awake and OnEnable lines recorded in SetUp.
  Events().clear();
  Host::Frame(0.02);
  EXPECT_EQ(Events(), (std::vector<std::string>{"r:Start", "r:Update", "r:FixedUpdate",
                                                "r:LateUpdate", "r:EndOfFrame"}));
}

// Sets a flag when the routine frame that holds it is destroyed.
struct Guard {
  bool* destroyed;
  ~Guard() { *destroyed = true; }
};

Routine Forever(int* steps, bool* frame_gone) {
  // Lives in the coroutine frame, so its destructor shows that the frame was really destroyed and
  // not just left suspended.
  Guard g{frame_gone};
  while (true) {
    co_await NextFrame();
    ++*steps;
  }
}

// Each case runs three frames, ends the routine in its own way and runs three more. A count of 3
// means no further step, 4 means one last step before a deferred destroy, and 6 means the routine
// was unaffected, as when the component is only disabled.
TEST_F(RoutineTest, EndsWhenStoppedDestroyedOrDeactivated) {
  struct Case {
    const char* what;
    std::function<void(Recorder&, const RoutineHandle&)> end;
    bool ends;
    int steps;  // steps taken by the end of the three frames that follow
  } cases[] = {
      {"stopped", [](Recorder& r, const RoutineHandle& h) { r.StopRoutine(h); }, true, 3},
      {"stop all", [](Recorder& r, const RoutineHandle&) { r.StopAllRoutines(); }, true, 3},
      // Destroy waits for the end of the next frame, whose routine step still runs.
      {"component destroyed",
       [](Recorder& r, const RoutineHandle&) { Object::Destroy(r.shared_from_this()); }, true, 4},
      {"object destroyed immediately",
       [](Recorder& r, const RoutineHandle&) { Object::DestroyImmediate(r.gameObject()); }, true,
       3},
      {"object deactivated",
       [](Recorder& r, const RoutineHandle&) { r.gameObject()->SetActive(false); }, true, 3},
      {"parent deactivated",
       [](Recorder& r, const RoutineHandle&) {
         // Switches off the parent while o's own flag is left alone; being inactive through the
         // hierarchy must end the routine too.
         r.transform()->parent()->sceneObject()->SetActive(false);
       },
       true, 3},
      {"component only disabled", [](Recorder& r, const RoutineHandle&) { r.SetEnabled(false); },
       false, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Host::Reset();
    auto parent = SceneObject::Create("parent");
    auto o = SceneObject::Create("o");
    o->transform()->SetParent(parent->transform());
    auto r = o->AddComponent<Recorder>();
    int steps = 0;
    bool gone = false;
    RoutineHandle h = r->StartRoutine(Forever(&steps, &gone));
    Frames(3);
    ASSERT_EQ(steps, 3);
    c.end(*r, h);
    Frames(3);
    EXPECT_EQ(gone, c.ends);
    EXPECT_EQ(h.running(), !c.ends);
    EXPECT_EQ(steps, c.steps);
    Host::Reset();  // ends a surviving routine while its locals still exist
  }
}

TEST_F(RoutineTest, StopFromInsideAndRefusedStarts) {
  int after = 0;
  RoutineHandle self;
  // The handle is passed by address because self is assigned only when StartRoutine returns. The
  // wait for a frame ensures it is set before it is read.
  self = comp_->StartRoutine([](RoutineHandle* me, Recorder* r, int* after_steps) -> Routine {
    co_await NextFrame();
    r->StopRoutine(*me);
    co_await NextFrame();  // stopped: never resumed again
    ++*after_steps;
  }(&self, comp_.get(), &after));
  Frames(3);
  EXPECT_EQ(after, 0);
  EXPECT_FALSE(self.running());
  // The stopped routine must also be gone from the scheduler, not just marked as ended.
  EXPECT_EQ(RoutineScheduler::count(), 0);

  std::vector<std::string> errors;
  HostLog::Subscribe([&](std::string_view text, std::string_view, LogType t) {
    if (t == LogType::Error) errors.emplace_back(text);
  });
  // Starting on an inactive object must be refused: the body never runs, the handle is not running
  // and one error is logged.
  obj_->SetActive(false);
  bool ran = false;
  auto refused = comp_->StartRoutine([](bool* flag) -> Routine {
    *flag = true;
    co_return;
  }(&ran));
  EXPECT_FALSE(refused.running());
  EXPECT_FALSE(ran);
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutine) {
  std::vector<std::string> logged;
  HostLog::Subscribe([&](std::string_view text, std::string_view, LogType t) {
    if (t == LogType::Exception) logged.emplace_back(text);
  });
  Log log;
  auto bad = comp_->StartRoutine([]() -> Routine {
    co_await NextFrame();
    throw std::runtime_error("bad step");
  }());
  // Thrown inside an inline routine, the exception reaches the outer one, which can catch it.
  comp_->StartRoutine([](Log* l) -> Routine {
    try {
      // This lambda is awaited directly, not started, so its exception comes out of the co_await
      // in frame 1 and can be caught there.
      co_await []() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("inner");
      }();
    } catch (const std::exception&) {
      l->Mark();
    }
    co_await NextFrame();
    l->Mark();
  }(&log));
  Frames(4);
  EXPECT_FALSE(bad.running());
  // Just the uncaught exception is logged; the one caught by the outer routine leaves no entry.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("bad step"), std::string::npos);
  EXPECT_EQ(log.frames, (std::vector<int>{1, 2}));  // started before the first frame
}

TEST_F(RoutineTest, AsyncOperationCallbacksRunOnceInOrder) {
  AsyncOperation op;
  std::vector<int> order;
  op.OnCompleted([&](AsyncOperation&) { order.push_back(1); });
  op.OnCompleted([&](AsyncOperation&) { order.push_back(2); });
  op.SetProgress(0.5f);
  EXPECT_FLOAT_EQ(op.progress(), 0.5f);
  op.Complete();
  // A second Complete must not run the callbacks again, so 1 and 2 appear once each.
  op.Complete();
  op.OnCompleted([&](AsyncOperation&) { order.push_back(3); });  // already done: at once
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(op.isDone());
  // Completion moves progress from 0.5 to 1 without a call to SetProgress.
  EXPECT_FLOAT_EQ(op.progress(), 1.0f);
}

}  // namespace
}  // namespace orv::host
