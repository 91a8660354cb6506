/*
 * Does the file work on POSIX calls and builds the replacement of a whole file on top of it. Files
 * opens, renames, flushes and reads by path, FdWriter carries one open descriptor, and AtomicFile
 * combines them: it writes a temporary file, flushes it, renames it over the target and, when a
 * record callback is given, flushes the directory before calling it. Current returns the layer set
 * by Install, or the real one when none is set.
 */
#include "host/files/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::host {
namespace fs = std::filesystem;
namespace {

std::string Errno() { return std::strerror(errno); }

class FdWriter : public FileWriter {
 public:
  explicit FdWriter(int fd) : fd_(fd) {}
  ~FdWriter() override {
    if (fd_ >= 0) ::close(fd_);
  }
  FdWriter(const FdWriter&) = delete;
  FdWriter& operator=(const FdWriter&) = delete;

  bool Write(const void* data, std::size_t size, std::string* error) override {
    if (fd_ < 0) {
      *error = "file closed";
      return false;
    }
    const char* p = static_cast<const char*>(data);
    // write may take fewer bytes than asked: of 10 with 4 taken, p moves on by 4 and 6 remain. A
    // signal (EINTR) just repeats the call.
    while (size > 0) {
      ssize_t n = ::write(fd_, p, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        *error = Errno();
        return false;
      }
      p += n;
      size -= static_cast<std::size_t>(n);
      unsynced_ += static_cast<std::size_t>(n);
    }
    // Large files (resumed downloads) start their write-back every few MiB, so the flush before
    // the rename does not wait for the whole file.
    if (unsynced_ >= kWriteBackChunk) {
      ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
      unsynced_ = 0;
    }
    return true;
  }
  bool Sync(std::string* error) override {
    unsynced_ = 0;
    if (fd_ >= 0 && ::fdatasync(fd_) == 0) return true;
    *error = fd_ < 0 ? "file closed" : Errno();
    return false;
  }
  bool WriteThrough(std::string* error) override {
    unsynced_ = 0;
    // Pushes the dirty pages out and waits for them, but does not flush the device's cache or
    // commit metadata such as a new size; a later flush has to do that.
    constexpr unsigned kWriteAndWait =
        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    if (fd_ >= 0 && ::sync_file_range(fd_, 0, 0, kWriteAndWait) == 0) return true;
    // A file system without it (ENOSYS, EINVAL...): the full flush.
    return Sync(error);
  }
  bool Close(std::string* error) override {
    // Given up before the close, so that the destructor cannot close the number again after
    // another open has received it. A second Close finds -1 and returns true.
    int fd = fd_;
    fd_ = -1;
    // Starts the write-back now, without waiting, so a later flush finds little left to do.
    if (fd >= 0 && unsynced_ > 0) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (fd < 0 || ::close(fd) == 0) return true;
    *error = Errno();
    return false;
  }

 private:
  static constexpr std::size_t kWriteBackChunk = 8u << 20;
  int fd_;
  std::size_t unsynced_ = 0;  // bytes written since the last flush or write-back start
};

std::atomic<Files*> current{nullptr};

}  // namespace

std::unique_ptr<FileWriter> Files::Open(const std::string& path, OpenMode mode, int64_t* length,
                                        std::string* error) {
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty() && !CreateDirectories(parent.string(), error)) return nullptr;
  const int flags =
      O_WRONLY | O_CREAT | O_CLOEXEC | (mode == OpenMode::kAppend ? O_APPEND : O_TRUNC);
  int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) {
    *error = Errno();
    return nullptr;
  }
  if (length) {
    // Measured after the open: an append to a 300-byte file gives 300, a truncated file 0, and so
    // does a failed fstat.
    struct stat st {};
    *length = ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
  }
  return std::make_unique<FdWriter>(fd);
}

bool Files::Rename(const std::string& from, const std::string& to, std::string* error) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  *error = Errno();
  return false;
}

bool Files::SyncFiles(const std::vector<std::string>& paths, std::string* error) {
  // All the files were written (and their write-back started, see FdWriter::Close) before the
  // first flush: that flush commits the journal for all of them, so the later ones find their
  // data and metadata already on the disk and return at once. syncfs would also wait for every
  // other writer of the file system.
  for (const std::string& path : paths) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      *error = Errno();
      return false;
    }
    const bool ok = ::fdatasync(fd) == 0;
    // Taken before close, which may change errno.
    if (!ok) *error = Errno();
    ::close(fd);
    if (!ok) return false;
  }
  return true;
}

bool Files::WriteThroughFiles(const std::vector<std::string>& paths, std::string* error) {
  // Every file's write-back starts before the first wait, so the writes go to the device
  // together; then each is waited for.
  std::vector<int> fds;
  fds.reserve(paths.size());
  bool ok = true;
  for (const std::string& path : paths) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      *error = Errno();
      ok = false;
      break;
    }
    fds.push_back(fd);
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  }
  constexpr unsigned kWriteAndWait =
      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
  bool fallback = false;
  // Goes through all descriptors even after a failure, because each must still be closed.
  for (int fd : fds) {
    if (ok && ::sync_file_range(fd, 0, 0, kWriteAndWait) != 0) {
      if (errno == ENOSYS || errno == EINVAL || errno == ESPIPE) {
        fallback = true;
      } else {
        *error = Errno();
        ok = false;
      }
    }
    ::close(fd);
  }
  if (ok && fallback) return SyncFiles(paths, error);
  return ok;
}

bool Files::SyncDir(const std::string& dir, std::string* error) {
  // A bare file name has an empty parent path, which means the current directory.
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *error = Errno();
    return false;
  }
  const bool ok = ::fsync(fd) == 0;
  if (!ok) *error = Errno();
  ::close(fd);
  return ok;
}

// Slides the tail to the front in place, in chunks of up to 1 MiB. With 10 bytes and offset 4,
// bytes 4 to 9 move to 0 to 5 and the file is cut to 6. Reads stay offset bytes ahead of writes,
// so no byte is overwritten before it is read. An offset at or past the end empties the file.
bool Files::DropPrefix(const std::string& path, int64_t offset, std::string* error) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    *error = Errno();
    return false;
  }
  std::vector<char> buf(1 << 20);
  int64_t at = 0;
  bool ok = true;
  while (ok) {
    ssize_t n = ::pread(fd, buf.data(), buf.size(), offset + at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = ::pwrite(fd, buf.data() + done, static_cast<std::size_t>(n - done), at + done);
      if (w < 0 && errno == EINTR) continue;
      // Zero bytes written counts as failure, or the loop would never advance.
      ok = w > 0;
      if (ok) done += w;
    }
    at += n;
  }
  ok = ok && ::ftruncate(fd, at) == 0 && ::fdatasync(fd) == 0;
  if (!ok) *error = Errno();
  ::close(fd);
  return ok;
}

bool Files::Remove(const std::string& path, std::string* error) {
  std::error_code ec;
  // A missing file sets no error, so removing it succeeds.
  fs::remove(path, ec);
  if (ec && error) *error = ec.message();
  return !ec;
}

bool Files::CreateDirectories(const std::string& dir, std::string* error) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return true;
  fs::create_directories(dir, ec);
  // Someone else may have made the directory in between; that counts as success.
  if (ec && !fs::is_directory(dir)) {
    *error = ec.message();
    return false;
  }
  return true;
}

bool Files::Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

Files::ReadStatus Files::ReadWhole(const std::string& path, std::string* out, std::string* error) {
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    if (!ec) return ReadStatus::kMissing;
    *error = ec.message();
    return ReadStatus::kFailed;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = Errno();
    return ReadStatus::kFailed;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    *error = "read error";
    return ReadStatus::kFailed;
  }
  *out = std::move(ss).str();
  return ReadStatus::kOk;
}

std::optional<std::string> Files::ReadText(const std::string& path) {
  std::string out, error;
  if (ReadWhole(path, &out, &error) != ReadStatus::kOk) return std::nullopt;
  return out;
}

Files& Files::Real() {
  static Files real;
  return real;
}

Files& Files::Current() {
  // Acquire pairs with the release in Install, so a thread that sees the new layer also sees it
  // fully built.
  Files* f = current.load(std::memory_order_acquire);
  return f ? *f : Real();
}

// Keeps only the pointer: the layer must stay alive while installed. Null brings back the real
// one.
void Files::Install(Files* files) { current.store(files, std::memory_order_release); }

AtomicFile::AtomicFile(Files& files, std::string path, AtomicWriteOptions options)
    : files_(files), path_(std::move(path)), options_(std::move(options)) {
  // Beside the target by default, since rename does not cross file systems.
  if (options_.temp.empty()) options_.temp = path_ + ".tmp";
  writer_ = files_.Open(options_.temp, Files::OpenMode::kNew, nullptr, &error_);
  if (!writer_ && error_.empty()) error_ = "cannot open " + options_.temp;
}

AtomicFile::~AtomicFile() {
  if (renamed_) return;
  // Closes the temporary file before removing it. After the rename, the name is no longer this
  // object's to remove.
  writer_.reset();
  files_.Remove(options_.temp);
}

bool AtomicFile::Write(const void* data, std::size_t size) {
  return ok() && writer_->Write(data, size, &error_);
}

bool AtomicFile::Flush() {
  if (flushed_ || !ok()) return ok();
  // Set before the attempt, so a failed flush is not tried again and Commit after Flush does not
  // flush twice.
  flushed_ = true;
  const bool flushed =
      options_.write_through ? writer_->WriteThrough(&error_) : writer_->Sync(&error_);
  return flushed && writer_->Close(&error_);
}

bool AtomicFile::Commit() {
  // The flush or write-through comes first; renaming earlier could leave the target naming a file
  // whose bytes are not on the device.
  if (!Flush() || !files_.Rename(options_.temp, path_, &error_)) {
    if (error_.empty()) error_ = "cannot write " + path_;
    return false;
  }
  // From here the new file stands at path_ and stays there, even when SyncDir or record fails and
  // Commit returns false.
  renamed_ = true;
  writer_.reset();
  if (!options_.record) return true;
  // The rename reaches the disk before the row that declares the file current.
  if (!files_.SyncDir(fs::path(path_).parent_path().string(), &error_)) return false;
  if (options_.record()) return true;
  error_ = "record failed";
  return false;
}

bool AtomicWrite(Files& files, const std::string& path, std::string_view bytes, std::string* error,
                 const AtomicWriteOptions& options) {
  AtomicFile file(files, path, options);
  if (file.Write(bytes) && file.Commit()) return true;
  *error = file.error();
  return false;
}

// Looks at the real disk even when another layer is installed.
bool FileExists(const std::string& path) { return Files::Real().Exists(path); }

}  // namespace orv::host
