// The package reader's path check, alone and on its way to the files: the input is a path
// relative to a packaged root that holds a few files, a link back up to its parent and a link to
// "/etc", beside a file outside it. Traps when IsPackagedPath accepts a path that is empty,
// absolute, holds a NUL, a backslash or a ".." segment (checked here another way), or when
// LoadAssetsBytes answers bytes for a refused path, for a file outside the root, or bytes that are
// not the file's.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "host/files/app_paths.h"
#include "host/log/host_log.h"
#include "host/native/zen_assets.h"

namespace fs = std::filesystem;

namespace {

std::string root_real;  // the packaged root's real path with a trailing "/"
std::string scratch;    // removed at exit

void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

bool LooksSafe(std::string_view path) {
  if (path.empty() || path[0] == '/') return false;
  for (char c : path) {
    if (c == '\0' || c == '\\') return false;
  }
  for (const auto& part : fs::path(std::string(path))) {
    if (part == "..") return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char templ[] = "/tmp/orv-packaged-path-XXXXXX";
  const char* base = ::mkdtemp(templ);
  if (!base) std::abort();
  const fs::path dir(base);
  scratch = dir.string();
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(scratch, ec);
  });
  WriteFile(dir / "outside.txt", "outside");
  WriteFile(dir / "package" / "a.txt", "a");
  WriteFile(dir / "package" / "dir" / "b.txt", "bb");
  fs::create_directory_symlink(dir, dir / "package" / "up");
  fs::create_directory_symlink("/etc", dir / "package" / "etc");
  orv::host::AppPaths::Set({.data_path = (dir / "package").string(),
                            .persistent_data_path = (dir / "data").string(),
                            .streaming_assets_path = (dir / "package").string(),
                            .temporary_cache_path = (dir / "cache").string()});
  orv::host::HostLog::SetConsoleEnabled(false);
  root_real = fs::canonical(dir / "package").string() + "/";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv::host::native;
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const bool accepted = IsPackagedPath(path);
  if (accepted && !LooksSafe(path)) __builtin_trap();
  if (path.find('\0') != std::string_view::npos) return 0;  // cannot reach the C entry point

  const std::string text(path);
  void* bytes = nullptr;
  const int length = LoadAssetsBytes(text.c_str(), &bytes);
  if (length < 0) {
    if (bytes) __builtin_trap();
    return 0;
  }
  if (!accepted) __builtin_trap();
  std::error_code ec;
  const std::string real = fs::canonical(root_real + text, ec).string();
  if (ec || real.compare(0, root_real.size(), root_real) != 0) __builtin_trap();
  std::ifstream in(real, std::ios::binary);
  const std::string expected((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (expected.size() != static_cast<size_t>(length)) __builtin_trap();
  if (length > 0 && expected.compare(0, expected.size(), static_cast<const char*>(bytes),
                                     static_cast<size_t>(length)) != 0) {
    __builtin_trap();
  }
  ReleaseBytes(bytes);
  return 0;
}
