/*
 * Forks, runs the body in the child on a FailingFiles layer and rebuilds the outcome in the
 * parent. The operation count returns through a pipe, and success or a crash through the exit
 * code. A child that ends early sends no count, so ops stays -1.
 */
#include "tests/support/crash_child.h"

#include <cstdio>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/failing_sqlite_vfs.h"

namespace orv::test {

ChildRun RunInChild(host::FileOp kinds, int n, const std::function<bool()>& body,
                    host::FailingFiles::Effect effect) {
  ChildRun out;
  int fds[2];
  if (::pipe(fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return out;
  }
  // Output still buffered at the fork would be copied into the child and printed twice.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return out;
  }
  if (pid == 0) {
    ::close(fds[0]);
    host::FailingFiles files(kinds, n, effect);
    host::Files::Install(&files);
    if (effect == host::FailingFiles::Effect::kPowerCut) InstallFailingSqliteVfs(files);
    // Only the failures of this child count, not those the parent had before the fork.
    const ::testing::TestResult* result =
        ::testing::UnitTest::GetInstance()->current_test_info()->result();
    const int parts_before = result->total_part_count();
    bool ok = body();
    for (int i = parts_before; ok && i < result->total_part_count(); ++i) {
      ok = !result->GetTestPartResult(i).failed();
    }
    const int ops = files.Count(kinds);
    [[maybe_unused]] ssize_t w = ::write(fds[1], &ops, sizeof ops);
    std::fflush(nullptr);
    // _Exit skips the exit handlers and static destructors inherited from the parent.
    std::_Exit(ok ? 0 : 1);
  }
  ::close(fds[1]);
  int ops = -1;
  // With the parent's write end closed, a dead child gives end of file here instead of blocking.
  if (::read(fds[0], &ops, sizeof ops) == static_cast<ssize_t>(sizeof ops)) out.ops = ops;
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  out.crashed = code == host::FailingFiles::kCrashExitCode;
  out.ok = code == 0;
  return out;
}

}  // namespace orv::test
