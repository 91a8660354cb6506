#pragma once
// Routes SQLite's own file writes, flushes and deletions through a failing file layer, so a kill
// or a power cut at the N-th operation also lands on the database's files (the database, its
// write-ahead log, its journal). A wrapper around the default VFS, made the default while
// installed. Install in the child process that runs the engine, before the database is opened;
// the layer must outlive every connection opened through it.

#include "host/files/failing_files.h"

namespace orv::test {

void InstallFailingSqliteVfs(host::FailingFiles& files);

}  // namespace orv::test
