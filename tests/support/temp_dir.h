#pragma once
// A fresh folder per test under the build tree's test-tmp (or the system temp folder), removed when
// the fixture goes away.

#include <filesystem>
#include <string>

namespace orv::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  // Writes bytes to a file below the folder, creating parent folders.
  std::filesystem::path Write(const std::string& rel, const std::string& bytes) const;
  // Reads a whole file below the folder; empty when missing.
  std::string Read(const std::string& rel) const;

 private:
  std::filesystem::path path_;
};

}  // namespace orv::test
