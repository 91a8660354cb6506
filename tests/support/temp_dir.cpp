/*
 * Gives each test its own folder, named from the process id and a process-wide counter, so neither
 * parallel processes nor several folders in one process share a path.
 */
#include "tests/support/temp_dir.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include <unistd.h>

namespace orv::test {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  const char* env = std::getenv("ORV_TEST_TMP");
  std::filesystem::path base = env ? env : std::filesystem::temp_directory_path() / "orv-tests";
  path_ = base / ("t" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::error_code ec;
  // Process ids come round again, so a folder left by an earlier run is cleared before this one is
  // created.
  std::filesystem::remove_all(path_, ec);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // With an error code, a failed removal cannot throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& rel, const std::string& bytes) const {
  auto p = path_ / rel;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p;
}

std::string TempDir::Read(const std::string& rel) const {
  std::ifstream in(path_ / rel, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace orv::test
