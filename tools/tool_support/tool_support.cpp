/*
 * Turns failures into one stderr line and a status for the command-line tools. File reading
 * reports through an optional and a message, and the runner catches whatever is thrown.
 */
#include "tools/tool_support/tool_support.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>

namespace orv::tools {

int Fail(const char* tool, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
  return 1;
}

// The body's own status passes through unchanged. The second handler takes thrown values that are
// not std::exception and so carry no text.
int RunTool(const char* tool, const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    return Fail(tool, e.what());
  } catch (...) {
    return Fail(tool, "unexpected error");
  }
}

std::optional<std::vector<uint8_t>> ReadRegularFile(const std::filesystem::path& path,
                                                    std::string* error) {
  std::error_code ec;
  // The error_code overload reports failure without throwing. Links are followed, so a link to a
  // regular file is accepted.
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    *error = "cannot read " + path.string() + ": no such file";
    return std::nullopt;
  }
  if (std::filesystem::is_directory(status)) {
    *error = "cannot read " + path.string() + ": it is a directory";
    return std::nullopt;
  }
  // Checked before opening, because opening something like a named pipe could block.
  if (!std::filesystem::is_regular_file(status)) {
    *error = "cannot read " + path.string() + ": not a regular file";
    return std::nullopt;
  }
  // The deleter closes the file on every return below.
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) {
    *error = "cannot read " + path.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) bytes.insert(bytes.end(), buf, buf + n);
  // fread returns 0 both at the end and on an error, so this tells them apart. An empty file gives
  // an empty vector, not nullopt.
  if (std::ferror(f.get())) {
    *error = "cannot read " + path.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return bytes;
}

}  // namespace orv::tools
