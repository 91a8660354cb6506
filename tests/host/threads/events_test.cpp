#include "host/threads/events.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "host/threads/locked_queue.h"
#include "host/threads/thread.h"

namespace orv::host::threads {
namespace {

TEST(AutoResetEvent, OneSetReleasesOneWaitAndStaysUntilTaken) {
  AutoResetEvent e;
  e.Set();
  e.Set();  // two sets before a wait count as one
  EXPECT_TRUE(e.WaitFor(0));
  EXPECT_FALSE(e.WaitFor(0));

  std::atomic<int> woken{0};
  Thread a([&] { e.Wait(), ++woken; });
  Thread b([&] { e.Wait(), ++woken; });
  e.Set();
  while (woken.load() < 1) std::this_thread::yield();
  EXPECT_FALSE(e.WaitFor(0));  // taken by exactly one waiter
  e.Set();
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
  while (waiting.load() < 3) std::this_thread::yield();
  while (released.load() < 3) {
    e.WakeAll();
    std::this_thread::yield();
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
  while (pool.Running() != 1) std::this_thread::yield();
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
  while (next < 1000) {
    if (auto v = q.TryPop()) {
      EXPECT_EQ(*v, next++);
    }
  }
  producer.Join();
  EXPECT_TRUE(q.Empty());
}

}  // namespace
}  // namespace orv::host::threads
