#pragma once
// What the content tools share: every error they meet is one line "<tool>: <what>" on stderr and
// exit status 1, whatever throws below them.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orv::tools {

// Prints "<tool>: <message>" on stderr; returns 1, the status of a failed run.
int Fail(const char* tool, const std::string& message);

// Runs a tool's body; an exception that escapes it becomes one error line and status 1.
int RunTool(const char* tool, const std::function<int()>& body);

// The bytes of a regular file; none with the reason ("no such file", "is a directory", ...).
std::optional<std::vector<uint8_t>> ReadRegularFile(const std::filesystem::path& path,
                                                    std::string* error);

}  // namespace orv::tools
