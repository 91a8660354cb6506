#pragma once
// The file layer for state that must survive a kill (downloads, extracted entries, cookies,
// version lists, the pending list, the tools' outputs): every writer of such state goes through
// one `Files`, so tests can swap in the failing variant (failing_files.h) and stop the process at
// any write, flush or rename. Real() is the file system; Current() is the layer the engine's
// writers use, Real() unless a test installed another.
//
// AtomicWrite is the one way to replace a file's content: a sibling temporary file, written,
// flushed, renamed over the target, then (when the caller records the file somewhere, a database
// row) the directory flushed so the rename is on the disk before the caller's row is. A kill at
// any moment leaves the old content or the new one, never a torn file.
//
// Threads: any thread; the real layer holds no state. Distinct threads write distinct paths.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::host {

class FileWriter {
 public:
  virtual ~FileWriter() = default;
  virtual bool Write(const void* data, std::size_t size, std::string* error) = 0;
  bool Write(std::string_view bytes, std::string* error) {
    return Write(bytes.data(), bytes.size(), error);
  }
  // Flushes the content to the disk (before a rename makes it live).
  virtual bool Sync(std::string* error) = 0;
  // Writes the content through to the disk and waits for it, without the journal commit of a
  // full flush: the size and name follow with the file system's next commit, which comes after
  // the data. For many small files (downloads), where a commit per file costs more than the
  // transfer. The full flush where the file system has no such call.
  virtual bool WriteThrough(std::string* error) { return Sync(error); }
  virtual bool Close(std::string* error) = 0;
};

class Files {
 public:
  enum class OpenMode { kNew, kAppend };  // kNew creates or truncates
  enum class ReadStatus { kOk, kMissing, kFailed };

  virtual ~Files() = default;

  // Opens for writing; creates the parent directories. *length (when given) gets the length the
  // file had (0 for kNew). Null with the reason on failure.
  virtual std::unique_ptr<FileWriter> Open(const std::string& path, OpenMode mode, int64_t* length,
                                           std::string* error);
  // Replaces `to` with `from` in one step.
  virtual bool Rename(const std::string& from, const std::string& to, std::string* error);
  // Flushes files already written and closed, all in one pass (one flush of each file system
  // they are on), so a batch costs one disk flush instead of one per file.
  virtual bool SyncFiles(const std::vector<std::string>& paths, std::string* error);
  // Writes files already written and closed through to the device and waits for them, without a
  // device flush: the next flush on the same file system (SyncDir after renames) makes them
  // durable, and they reach the device before it. For groups of small files, where one flush
  // for the whole group replaces one per file. SyncFiles where the file system has no such call.
  virtual bool WriteThroughFiles(const std::vector<std::string>& paths, std::string* error);
  // Flushes a directory, so the renames and creations in it are on the disk.
  virtual bool SyncDir(const std::string& dir, std::string* error);
  // Keeps the bytes from `offset` on: moves them to the start, cuts the file there and flushes.
  virtual bool DropPrefix(const std::string& path, int64_t offset, std::string* error);
  // A missing file is removed already (true).
  virtual bool Remove(const std::string& path, std::string* error = nullptr);
  virtual bool CreateDirectories(const std::string& dir, std::string* error);
  virtual bool Exists(const std::string& path);
  virtual ReadStatus ReadWhole(const std::string& path, std::string* out, std::string* error);

  // The whole content; none when missing or unreadable.
  std::optional<std::string> ReadText(const std::string& path);

  static Files& Real();
  static Files& Current();
  // Makes `files` the layer of Current() (null: Real()). Tests only, with no writer running.
  static void Install(Files* files);
};

struct AtomicWriteOptions {
  // The sibling temporary file; empty: "<path>.tmp".
  std::string temp;
  // FileWriter::WriteThrough in place of the full flush.
  bool write_through = false;
  // Called after the rename, once the directory is flushed: the caller records the file (its
  // database row). False fails the write; the new content stays in place.
  std::function<bool()> record;
};

// The streaming form of the atomic write: the content goes to the temporary file piece by piece
// and Commit puts it in place. A file never committed is removed when the object goes. After a
// failed step every later one fails too and error() tells the first reason.
class AtomicFile {
 public:
  AtomicFile(Files& files, std::string path, AtomicWriteOptions options = {});
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool Write(const void* data, std::size_t size);
  bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
  // Flushes and closes the temporary file (Commit does it when not done yet).
  bool Flush();
  // Flush, rename over the target, then the directory flush and the record when given.
  bool Commit();
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  Files& files_;
  std::string path_;
  AtomicWriteOptions options_;
  std::unique_ptr<FileWriter> writer_;
  std::string error_;
  bool flushed_ = false;
  bool renamed_ = false;
};

// Replaces the content of `path` (creating parent directories). The temporary file is removed on
// failure. The error names the failing step's reason.
bool AtomicWrite(Files& files, const std::string& path, std::string_view bytes, std::string* error,
                 const AtomicWriteOptions& options = {});
inline bool AtomicWrite(const std::string& path, std::string_view bytes, std::string* error,
                        const AtomicWriteOptions& options = {}) {
  return AtomicWrite(Files::Current(), path, bytes, error, options);
}

// A regular file is at `path` (the real file system; readers only).
bool FileExists(const std::string& path);

}  // namespace orv::host
