/*
 * Reads, writes, joins, copies and unpacks files for the resource code. Reads of relative paths
 * try the writable copy first and fall back to the packaged one. Writers fill a TempFile beside
 * the target and replace the target by Commit; leaving the scope without a commit drops the
 * temporary file. Parent directories are made before the TempFile is opened, since it lives in the
 * same directory. The one piece of shared state is the atomic counter behind the temporary names.
 */
#include "engine/resources/file_helper_ex.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/string_util.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "host/files/files.h"
#include "host/zip/zip_reader.h"

namespace orv {
namespace fs = std::filesystem;
namespace {

// Call it straight after the failing operation, because a later library call may overwrite errno.
std::string Errno() { return std::strerror(errno); }

// A sibling temporary file that replaces its target on Commit and disappears otherwise. The name
// is unique per process and call, so workers writing the same directory never collide.
class TempFile : public host::AtomicFile {
 public:
  explicit TempFile(const std::string& target)
      : AtomicFile(host::Files::Current(), target, {.temp = UniqueName(target)}) {}

 private:
  static std::string UniqueName(const std::string& target) {
    // The process id separates processes and the counter separates calls within one: in process
    // 812 the first two writes of a.db use a.db.tmp.812.0 and a.db.tmp.812.1. It is atomic because
    // worker threads share it.
    static std::atomic<uint64_t> counter{0};
    return target + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
  }
};

bool MakeParent(const std::string& file, std::string* error) {
  // A bare name such as "a.txt" has an empty parent, which counts as success because there is no
  // directory to make.
  fs::path parent = fs::path(file).parent_path();
  return parent.empty() || host::Files::Current().CreateDirectories(parent.string(), error);
}

// An existing empty file gives an empty vector, while none means the file could not be opened or
// read; callers rely on that difference to choose a fallback.
std::optional<FileHelperEx::Bytes> ReadWhole(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = Errno();
    return std::nullopt;
  }
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  FileHelperEx::Bytes bytes(size > 0 ? static_cast<size_t>(size) : 0);
  if (size > 0) in.read(reinterpret_cast<char*>(bytes.data()), size);
  // Comparing gcount with the measured size catches a file that became shorter between the seek
  // and the read.
  if (in.bad() || (size > 0 && in.gcount() != size)) {
    *error = "short read";
    return std::nullopt;
  }
  return bytes;
}

// Text callers cannot tell a missing file from an empty one: both become "".
std::string ToText(const std::optional<FileHelperEx::Bytes>& bytes) {
  if (!bytes || bytes->empty()) return {};
  return std::string(bytes->begin(), bytes->end());
}

// `rel` serves only the log message; `abs` is the path written. An empty `abs` is how a refused
// path arrives from GetWritablePath, and it must be caught before MakeParent, which accepts an
// empty path.
bool WriteRelative(const std::string& rel, const std::string& abs, const uint8_t* data,
                   size_t size) {
  std::string error;
  if (abs.empty()) {
    error = "path refused";
  } else if (MakeParent(abs, &error)) {
    if (FileHelperEx::AtomicWrite(abs, data, size, &error)) return true;
  }
  QLog::Log("Write file {0} error: {1}", rel, error);
  return false;
}

}  // namespace

std::optional<FileHelperEx::Bytes> FileHelperEx::ReadFileByPath(const std::string& path) {
  std::string writable = Util::GetWritablePath(path);
  if (host::FileExists(writable)) {
    std::string error;
    if (auto bytes = ReadWhole(writable, &error)) return bytes;
    // An unreadable writable copy is not final: the failure is logged and the packaged copy is
    // tried next.
    QLog::Log("Read File {0} error, trying to read origin file: {1}", path, error);
  }
  return ReadAllBytesInStreamingAsset(path);
}

std::string FileHelperEx::ReadAllText(const std::string& path) {
  return ToText(ReadFileByPath(path));
}

std::optional<FileHelperEx::Bytes> FileHelperEx::ReadAllBytesInStreamingAsset(
    const std::string& path) {
  return CommonProxy::readBytesFromAssets(CommonProxy::StripFirstSplash(path));
}

std::string FileHelperEx::ReadAllTextInStreamingAsset(const std::string& path) {
  return ToText(ReadAllBytesInStreamingAsset(path));
}

bool FileHelperEx::CreateParentDirectory(const std::string& file) {
  std::string error;
  if (MakeParent(file, &error)) return true;
  QLog::Log("CreateParentDirectory error   file[{0}]    error[{1}]", file, error);
  return false;
}

bool FileHelperEx::AtomicWrite(const std::string& dst, const uint8_t* data, size_t size,
                               std::string* error) {
  // The error text is copied out before return, while tmp still exists; its destruction then
  // removes the uncommitted file.
  TempFile tmp(dst);
  if (tmp.Write(data, size) && tmp.Commit()) return true;
  *error = tmp.error();
  return false;
}

bool FileHelperEx::WriteFile(const Bytes& buffer, const std::string& dst) {
  return WriteFile(buffer.data(), buffer.size(), dst);
}

bool FileHelperEx::WriteFile(const uint8_t* data, size_t size, const std::string& dst) {
  std::string path = StringUtil::Trim(dst);
  // An empty path passes this step, having no parent to create, and is rejected by the check
  // below.
  if (!CreateParentDirectory(path)) return false;
  std::string error;
  if (path.empty()) {
    // A null pointer is accepted together with size 0, which writes an empty file.
    error = "empty path";
  } else if (size > 0 && data == nullptr) {
    error = "no buffer";
  } else if (AtomicWrite(path, data, size, &error)) {
    return true;
  }
  QLog::Log("WriteFile error   file[{0}]   error[{1}]", path, error);
  return false;
}

bool FileHelperEx::WriteGraphFile(const Bytes& bytes, const std::string& file_path,
                                  std::string* error) {
  // The reason is gathered locally because `error` may be null; it is logged either way.
  std::string reason;
  if (file_path.empty()) {
    reason = "empty path";
  } else if (!CreateParentDirectory(file_path)) {
    reason = "cannot create the directory";
  } else if (AtomicWrite(file_path, bytes.data(), bytes.size(), &reason)) {
    return true;
  }
  QLog::Log("SerializeObject error   file[{0}]   error[{1}]", file_path, reason);
  if (error != nullptr) *error = reason;
  return false;
}

bool FileHelperEx::WriteFile(std::istream& stream, const std::string& dst, Bytes* buffer) {
  if (!CreateParentDirectory(dst)) return false;
  Bytes own;
  // A buffer of length zero would make each read return nothing, so it is replaced by the local
  // 4096-byte one just like a missing buffer.
  if (buffer == nullptr || buffer->empty()) {
    own.resize(4096);
    buffer = &own;
  }
  std::string error;
  {
    TempFile tmp(dst);
    // A stream of 10000 bytes with the default buffer is read as 4096, 4096 and 1808. The short
    // last read ends good(), but its bytes are still written first; a stream of exactly 8192 bytes
    // leaves through the n <= 0 break on the third read.
    while (tmp.ok() && stream.good()) {
      stream.read(reinterpret_cast<char*>(buffer->data()),
                  static_cast<std::streamsize>(buffer->size()));
      std::streamsize n = stream.gcount();
      if (n <= 0) break;
      tmp.Write(buffer->data(), static_cast<size_t>(n));
    }
    // Only bad() counts as a read failure, since reaching the end also sets the fail bit on a
    // short read. Returning without Commit leaves the old target in place.
    if (stream.bad()) {
      error = "stream read failed";
    } else if (tmp.Commit()) {
      return true;
    } else {
      error = tmp.error();
    }
  }
  QLog::Log("WriteFile error   file[{0}]   error[{1}]", dst, error);
  return false;
}

bool FileHelperEx::WriteAllText(const std::string& path, const std::string& content) {
  return WriteRelative(path, Util::GetWritablePath(path),
                       reinterpret_cast<const uint8_t*>(content.data()), content.size());
}

bool FileHelperEx::WriteAllBytes(const std::string& path, const Bytes& content) {
  return WriteRelative(path, Util::GetWritablePath(path), content.data(), content.size());
}

bool FileHelperEx::WriteAllBytesAbs(const std::string& path, const Bytes& content) {
  // The path is used as given, without GetWritablePath, and also serves as the name in the log.
  return WriteRelative(path, path, content.data(), content.size());
}

bool FileHelperEx::ExportFile(const std::string& source_path, const std::string& destination_path) {
  // Reads the packaged copy only, so exporting over a changed writable file brings back the
  // packaged content.
  auto bytes = ReadAllBytesInStreamingAsset(source_path);
  if (!bytes) {
    QLog::Log("WriteFile error   file[{0}]   error[{1}]", destination_path,
              "no packaged copy of " + source_path);
    return false;
  }
  return WriteFile(*bytes, destination_path);
}

bool FileHelperEx::ExportFile(const std::string& path) {
  std::string dst = Util::GetWritablePath(path);
  if (dst.empty()) return false;
  return ExportFile(path, dst);
}

bool FileHelperEx::exportFileByPath(const std::string& db_path, bool force_export) {
  std::string dst = Util::GetWritablePath(db_path);
  if (dst.empty()) return false;
  // Without force an existing writable copy counts as success and keeps its content; the package
  // is not read.
  if (!force_export && host::FileExists(dst)) return true;
  auto bytes = CommonProxy::readBytesFromAssets(db_path);
  if (!bytes) {
    QLog::Log("WriteFile error   file[{0}]   error[{1}]", dst, "no packaged copy of " + db_path);
    return false;
  }
  return WriteFile(*bytes, dst);
}

// Consumes the caller's queue: a part is popped before it is opened, so after a failure the parts
// already tried are gone and a retry needs a newly filled queue. An existing destination without
// over_ride returns false before the queue is touched.
bool FileHelperEx::FileConcat(const std::string& dest_file, std::deque<std::string>& source_paths,
                              bool over_ride) {
  if (host::FileExists(dest_file) && !over_ride) return false;
  if (!CreateParentDirectory(dest_file)) return false;
  std::string error;
  {
    TempFile tmp(dest_file);
    std::vector<char> buf(64 * 1024);
    while (tmp.ok() && !source_paths.empty()) {
      std::string src = source_paths.front();
      source_paths.pop_front();
      std::ifstream in(src, std::ios::binary);
      if (!in) {
        // A missing part: no destination at all rather than a partial one.
        host::Files::Current().Remove(dest_file);
        return false;
      }
      // The read that hits the end fails the stream yet may have delivered bytes, hence the gcount
      // test: a 150000-byte part arrives as 65536, 65536 and 18928.
      while (in && tmp.ok()) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        if (in.gcount() > 0) tmp.Write(buf.data(), static_cast<size_t>(in.gcount()));
      }
    }
    if (tmp.Commit()) return true;
    error = tmp.error();
  }
  QLog::Log("FileConcat error  to file[{0}]    error[{1}]", dest_file, error);
  return false;
}

// Stops at the first failing entry. Entries committed before it stay on disk, so a false result
// can leave a partly filled directory.
bool FileHelperEx::UnzipToDirectory(const std::string& target_path,
                                    const std::string& zip_file_path) {
  auto fail = [&](const std::string& error) {
    QLog::Log("UnzipToDirectory  zipfile[{0}]    targetpath[{1}]   error[{2}]", zip_file_path,
              target_path, error);
    return false;
  };
  std::error_code ec;
  fs::create_directories(target_path, ec);
  if (ec) return fail(ec.message());
  std::string error;
  auto archive = host::ZipReader::Open(zip_file_path, &error);
  if (!archive) return fail(error);
  const std::size_t count = archive->Count();
  std::vector<char> buf(64 * 1024);
  for (std::size_t i = 0; i < count; ++i) {
    auto info = archive->Entry(i, &error);
    if (!info) return fail(error);
    const std::string& name = info->name;
    // The same refusal as the unzip worker's: nothing may land outside target_path.
    if (name.empty() || name.front() == '/' || !Util::IsSafeResourcePath(name)) {
      return fail("unsafe entry name \"" + name + "\"");
    }
    std::string out = target_path + "/" + name;
    if (info->is_directory) {
      fs::create_directories(out, ec);
      if (ec) return fail(ec.message());
      continue;
    }
    // Needed even though directory entries are handled above, because an archive may list a file
    // without listing its directory.
    if (!MakeParent(out, &error)) return fail(error);
    // One TempFile per entry, scoped to the loop body, so a failed entry is dropped without
    // replacing an existing file of that name.
    TempFile tmp(out);
    host::ZipReadStatus status = archive->StreamEntry(
        i, buf, [&tmp](const char* data, size_t n) { return tmp.Write(data, n); }, &error);
    // Only a read error is reported with the archive's message; other outcomes go on to Commit,
    // whose failure supplies the temporary file's own error.
    if (status == host::ZipReadStatus::ReadError) return fail(error);
    if (!tmp.Commit()) return fail(tmp.error());
  }
  return true;
}

// A missing source returns false without a log line, while an existing destination without
// over_ride is logged. The source is held in memory whole, so its size matters here, unlike in the
// chunked stream version of WriteFile.
bool FileHelperEx::CopyFile(const std::string& src_path, const std::string& dest_path,
                            bool over_ride) {
  if (!host::FileExists(src_path)) return false;
  if (!CreateParentDirectory(dest_path)) return false;
  std::string error;
  if (host::FileExists(dest_path) && !over_ride) {
    error = "destination exists";
  } else if (auto bytes = ReadWhole(src_path, &error)) {
    if (AtomicWrite(dest_path, bytes->data(), bytes->size(), &error)) return true;
  }
  QLog::Log("CopyFile error    from[{0}]   to[{1}] error[{2}]", src_path, dest_path, error);
  return false;
}

}  // namespace orv
