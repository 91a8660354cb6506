/*
 * Reads a file below the packaged root into malloc memory for native callers. A path must pass two
 * gates: the textual rules of IsPackagedPath, then a check of its real location once symbolic
 * links are resolved. Failures on the way answer -1 and leave no memory behind.
 */
#include "host/native/zen_assets.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/files/app_paths.h"
#include "host/files/relative_path.h"
#include "host/log/host_log.h"

namespace orv::host::native {
namespace {

// The real path of the packaged root with a trailing "/", or empty when it does not exist.
std::string RealRoot() {
  char* real = ::realpath(AppPaths::streamingAssetsPath().c_str(), nullptr);
  if (!real) return {};
  std::string root(real);
  std::free(real);
  // The closing slash makes the later prefix test stop at a folder border: /data/app/ does not
  // match /data/app2/x. The file is resolved by realpath too, so both sides compare in the same
  // form.
  if (root.empty() || root.back() != '/') root += '/';
  return root;
}

// Loops because read may return fewer bytes than asked. An end of file before size bytes, as when
// the file shrank after fstat, counts as a failure.
bool ReadAll(int fd, char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool IsPackagedPath(std::string_view path, std::string* reason) {
  auto refuse = [&](const char* why) {
    if (reason) *reason = why;
    return false;
  };
  if (path.empty()) return refuse("is empty");
  if (path.find('\0') != std::string_view::npos) return refuse("holds a NUL");
  if (path.front() == '/') return refuse("is absolute");
  if (path.find('\\') != std::string_view::npos) return refuse("holds a backslash");
  if (HoldsParentSegment(path)) return refuse("holds a \"..\" segment");
  return true;
}

extern "C" int LoadAssetsBytes(const char* path, void** out) {
  if (out) *out = nullptr;
  if (!path || !out) return -1;
  std::string reason;
  if (!IsPackagedPath(path, &reason)) {
    HostLog::LogError(std::string("LoadAssetsBytes refused \"") + path + "\": " + reason);
    return -1;
  }
  const std::string root = RealRoot();
  if (root.empty()) return -1;
  char* real = ::realpath((root + path).c_str(), nullptr);
  if (!real) return -1;  // missing
  const std::string file(real);
  std::free(real);
  if (file.compare(0, root.size(), root) != 0) {
    HostLog::LogError(std::string("LoadAssetsBytes refused \"") + path +
                      "\": leaves the packaged root");
    return -1;
  }
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  int length = -1;
  // Only regular files below 2^31 - 1 bytes pass, so the length fits the int answer.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < 0x7fffffff) {
    const size_t size = static_cast<size_t>(st.st_size);
    if (size == 0) {
      length = 0;
    } else if (char* data = static_cast<char*>(std::malloc(size))) {
      if (ReadAll(fd, data, size)) {
        *out = data;
        length = static_cast<int>(size);
      } else {
        std::free(data);
      }
    }
  }
  ::close(fd);
  return length;
}

extern "C" void ReleaseBytes(void* bytes) { std::free(bytes); }

}  // namespace orv::host::native
