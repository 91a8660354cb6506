#pragma once
// Runs a piece of a test in a child process on the failing file layer, so a "crash" at the N-th
// write, flush or rename really ends a process and leaves the disk as a kill would. The parent
// keeps its state (its servers, its temporary folders) and looks at the disk afterwards.
// Start no threads before calling: the child gets only the calling thread.

#include <functional>

#include "host/files/failing_files.h"

namespace orv::test {

struct ChildRun {
  bool crashed = false;  // the layer ended the child at the chosen operation
  bool ok = false;       // the body ran to its end and answered true (gtest saw no failure)
  int ops = -1;          // operations of the chosen kinds the body made (when it ran to its end)
};

// `n` 0 never crashes (a counting run, or a run on the real file system). With kPowerCut the
// child's database files go through the layer too (failing_sqlite_vfs.h), and the layer undoes
// every change the disk would not keep at the N-th operation; counting runs for it pass the same
// effect, so SQLite's operations are counted.
ChildRun RunInChild(host::FileOp kinds, int n, const std::function<bool()>& body,
                    host::FailingFiles::Effect effect = host::FailingFiles::Effect::kCrash);

}  // namespace orv::test
