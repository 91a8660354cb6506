/*
 * Wraps SQLite's default VFS so that database writes, truncations, syncs and deletes are announced
 * to a FailingFiles before they happen. If the layer refuses one, it is not passed on and SQLite
 * gets an I/O error code; the other calls are forwarded as they are. Open pairs each inner file
 * with a header of ours, and the method table leads SQLite's later calls back through it. The
 * state is global to the process, so install before opening a database and keep the FailingFiles
 * alive while one is in use.
 */
#include "tests/support/failing_sqlite_vfs.h"

#include <cstring>
#include <string>

#include <sqlite3.h>

namespace orv::test {
namespace {

// Borrowed, not owned; each install replaces it, and files already open use the new one too.
host::FailingFiles* g_files = nullptr;
// Set once by the first install; non-null also means that g_vfs is filled in.
sqlite3_vfs* g_inner = nullptr;
sqlite3_vfs g_vfs;

// Our file object: SQLite allocates szOsFile bytes; the inner file follows our header.
struct File {
  // Must stay the first member: SQLite only knows a sqlite3_file pointer, and Of casts it back to
  // File.
  sqlite3_file base;
  // A raw pointer because SQLite supplies plain memory and no constructor or destructor runs. Open
  // allocates the string and Close deletes it.
  std::string* path;
  sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

int Close(sqlite3_file* f) {
  File* file = Of(f);
  // A null method table means the inner file has nothing to close.
  int rc = file->inner()->pMethods ? file->inner()->pMethods->xClose(file->inner()) : SQLITE_OK;
  delete file->path;
  file->path = nullptr;
  return rc;
}
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
  return Of(f)->inner()->pMethods->xRead(Of(f)->inner(), buf, n, at);
}
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
  std::string error;
  // The layer is asked before the inner write, so a refused write leaves the file untouched.
  // SQLite takes only a result code, so the error text is dropped.
  if (!g_files->NoteWrite(*Of(f)->path, &error)) return SQLITE_IOERR_WRITE;
  return Of(f)->inner()->pMethods->xWrite(Of(f)->inner(), buf, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  std::string error;
  // Cutting a file changes its contents, so it is announced as a write.
  if (!g_files->NoteWrite(*Of(f)->path, &error)) return SQLITE_IOERR_TRUNCATE;
  return Of(f)->inner()->pMethods->xTruncate(Of(f)->inner(), size);
}
int Sync(sqlite3_file* f, int flags) {
  std::string error;
  if (!g_files->NoteSync(*Of(f)->path, &error)) return SQLITE_IOERR_FSYNC;
  return Of(f)->inner()->pMethods->xSync(Of(f)->inner(), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Of(f)->inner()->pMethods->xFileSize(Of(f)->inner(), size);
}
int Lock(sqlite3_file* f, int level) {
  return Of(f)->inner()->pMethods->xLock(Of(f)->inner(), level);
}
int Unlock(sqlite3_file* f, int level) {
  return Of(f)->inner()->pMethods->xUnlock(Of(f)->inner(), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Of(f)->inner()->pMethods->xCheckReservedLock(Of(f)->inner(), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Of(f)->inner()->pMethods->xFileControl(Of(f)->inner(), op, arg);
}
int SectorSize(sqlite3_file* f) { return Of(f)->inner()->pMethods->xSectorSize(Of(f)->inner()); }
int DeviceCharacteristics(sqlite3_file* f) {
  return Of(f)->inner()->pMethods->xDeviceCharacteristics(Of(f)->inner());
}
// The shared memory calls bypass the layer, so they do not add to its operation counts.
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return Of(f)->inner()->pMethods->xShmMap(Of(f)->inner(), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Of(f)->inner()->pMethods->xShmLock(Of(f)->inner(), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Of(f)->inner()->pMethods->xShmBarrier(Of(f)->inner()); }
int ShmUnmap(sqlite3_file* f, int del) {
  return Of(f)->inner()->pMethods->xShmUnmap(Of(f)->inner(), del);
}

// Version 2: the shared memory of the write-ahead log, no memory-mapped reads (version 3).
const sqlite3_io_methods kMethods = {
    2,           Close,           Read,       Write,       Truncate,
    Sync,        FileSize,        Lock,       Unlock,      CheckReservedLock,
    FileControl, SectorSize,      DeviceCharacteristics,   ShmMap,
    ShmLock,     ShmBarrier,      ShmUnmap,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  File* file = Of(f);
  // SQLite calls xClose after a failed open if the method table is set. Keeping it null until the
  // inner open succeeds prevents a Close on a half-made file, and no path has been allocated by
  // then.
  file->base.pMethods = nullptr;
  file->path = nullptr;
  int rc = g_inner->xOpen(g_inner, name, file->inner(), flags, out_flags);
  if (rc != SQLITE_OK) return rc;
  // SQLite passes a null name for temporary files, and a std::string cannot be built from null.
  file->path = new std::string(name ? name : "");
  file->base.pMethods = &kMethods;
  return SQLITE_OK;
}
int Delete(sqlite3_vfs*, const char* name, int sync_dir) {
  std::string error;
  if (!g_files->NoteRemove(name, &error)) return SQLITE_IOERR_DELETE;
  return g_inner->xDelete(g_inner, name, sync_dir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_inner->xAccess(g_inner, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_inner->xFullPathname(g_inner, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g_inner->xDlOpen(g_inner, name); }
void DlError(sqlite3_vfs*, int n, char* out) { g_inner->xDlError(g_inner, n, out); }
void (*DlSym(sqlite3_vfs*, void* h, const char* sym))(void) {
  return g_inner->xDlSym(g_inner, h, sym);
}
void DlClose(sqlite3_vfs*, void* h) { g_inner->xDlClose(g_inner, h); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g_inner->xRandomness(g_inner, n, out); }
int Sleep(sqlite3_vfs*, int us) { return g_inner->xSleep(g_inner, us); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_inner->xCurrentTime(g_inner, out); }
int GetLastError(sqlite3_vfs*, int n, char* out) {
  return g_inner->xGetLastError ? g_inner->xGetLastError(g_inner, n, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return g_inner->xCurrentTimeInt64(g_inner, out);
}

}  // namespace

void InstallFailingSqliteVfs(host::FailingFiles& files) {
  sqlite3_initialize();
  g_files = &files;
  // Wrap only once. After the first install this VFS is itself the default, so a second lookup
  // would find it and every call would forward to itself without end.
  if (!g_inner) {
    g_inner = sqlite3_vfs_find(nullptr);
    std::memset(&g_vfs, 0, sizeof g_vfs);
    // Version 2 adds xCurrentTimeInt64 but leaves out the system call hooks of version 3.
    g_vfs.iVersion = 2;
    // SQLite allocates this many bytes per file, enough for our header plus the inner object that
    // inner() finds behind it. On a 64-bit build the header is two pointers, so an inner size of
    // 120 gives 16 + 120 = 136.
    g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_inner->szOsFile;
    g_vfs.mxPathname = g_inner->mxPathname;
    g_vfs.zName = "orv-failing";
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPathname;
    g_vfs.xDlOpen = DlOpen;
    g_vfs.xDlError = DlError;
    g_vfs.xDlSym = DlSym;
    g_vfs.xDlClose = DlClose;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = Sleep;
    g_vfs.xCurrentTime = CurrentTime;
    g_vfs.xGetLastError = GetLastError;
    g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
  }
  // The 1 makes this the default VFS, so connections opened without naming a VFS go through the
  // layer.
  sqlite3_vfs_register(&g_vfs, 1);
}

}  // namespace orv::test
