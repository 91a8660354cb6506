#include "host/threads/events.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "host/threads/locked_queue.h"
#include "host/threads/thread.h"

namespace orv::host::threads {
namespace {

using std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(10);

// Polls until cond holds or the deadline passes: an event that never fires fails the test.
bool Eventually(const std::function<bool()>& cond) {
  const auto end = steady_clock::now() + kDeadline;
  while (!cond()) {
    if (steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

// Keeps kicking the event until every waiter is through, so a failed check leaves no thread
// blocked for the joins after it; a waiter still stuck at the deadline ends the program, which
// fails the test where a join would hang it.
class Release {
 public:
  Release(AutoResetEvent& e, std::function<bool()> done) : e_(e), done_(std::move(done)) {}
  ~Release() {
    if (Eventually([&] {
          if (done_()) return true;
          e_.Set();
          e_.WakeAll();
          return done_();
        })) {
      return;
    }
    std::fprintf(stderr, "events_test: a waiter is still blocked after %lld s\n",
                 static_cast<long long>(kDeadline.count()));
    std::abort();
  }

 private:
  AutoResetEvent& e_;
  std::function<bool()> done_;
};

TEST(AutoResetEvent, OneSetReleasesOneWaitAndStaysUntilTaken) {
  AutoResetEvent e;
  e.Set();
  e.Set();  // two sets before a wait count as one
  EXPECT_TRUE(e.WaitFor(0));
  EXPECT_FALSE(e.WaitFor(0));

  std::atomic<int> woken{0};
  Thread a([&] { e.Wait(), ++woken; });
  Thread b([&] { e.Wait(), ++woken; });
  Release release(e, [&] { return woken.load() == 2; });
  e.Set();
  ASSERT_TRUE(Eventually([&] { return woken.load() >= 1; }));
  EXPECT_FALSE(e.WaitFor(0));  // taken by exactly one waiter
  EXPECT_EQ(woken.load(), 1);
  e.Set();
  ASSERT_TRUE(Eventually([&] { return woken.load() == 2; }));
  a.Join();
  b.Join();
  EXPECT_EQ(woken.load(), 2);
}

TEST(AutoResetEvent, WakeAllReleasesWaitersWithoutSignalling) {
  AutoResetEvent e;
  std::atomic<int> released{0};
  std::atomic<int> waiting{0};
  ThreadPool pool;
  for (int i = 0; i < 3; ++i) {
    pool.StartLongRunning([&] {
      ++waiting;
      e.Wait();
      ++released;
    });
  }
  {
    Release release(e, [&] { return released.load() == 3; });
    ASSERT_TRUE(Eventually([&] { return waiting.load() == 3; }));
    ASSERT_TRUE(Eventually([&] {
      e.WakeAll();
      return released.load() == 3;
    }));
  }
  pool.JoinAll();
  EXPECT_FALSE(e.WaitFor(0));
}

TEST(ManualResetEvent, StaysSetUntilReset) {
  ManualResetEvent e;
  EXPECT_FALSE(e.WaitFor(0));
  e.Set();
  EXPECT_TRUE(e.WaitFor(0));
  EXPECT_TRUE(e.WaitFor(0));
  e.Reset();
  EXPECT_FALSE(e.IsSet());
}

TEST(Thread, TakesTheAskedStackSize) {
  std::atomic<bool> ran{false};
  Thread t([&] { ran = true; }, 8192000);
  ASSERT_TRUE(t.started());
  t.Join();
  EXPECT_TRUE(ran.load());
  EXPECT_GE(t.stack_size(), 8192000u);
}

TEST(ThreadPool, ReapJoinsOnlyFinishedItems) {
  ThreadPool pool;
  ManualResetEvent release;
  pool.StartLongRunning([] {});
  pool.StartLongRunning([&] { release.Wait(); });
  if (!Eventually([&] { return pool.Running() == 1; })) {
    release.Set();
    pool.JoinAll();
    FAIL() << "the finished item never counted as finished";
  }
  pool.Reap();
  EXPECT_EQ(pool.Running(), 1u);
  release.Set();
  pool.JoinAll();
  EXPECT_EQ(pool.Running(), 0u);
}

TEST(LockedQueue, FifoAcrossThreads) {
  LockedQueue<int> q;
  Thread producer([&] {
    for (int i = 0; i < 1000; ++i) q.Push(i);
  });
  int next = 0;
  EXPECT_TRUE(Eventually([&] {
    while (auto v = q.TryPop()) EXPECT_EQ(*v, next++);
    return next >= 1000;
  }));
  producer.Join();
  EXPECT_EQ(next, 1000);
  EXPECT_TRUE(q.Empty());
}

}  // namespace
}  // namespace orv::host::threads
