#pragma once
// Runs one of the project's programs through the shell, as a user would, and keeps what it
// printed: for the tests of the tools and of the runner's exit status and last line.

#include <string>
#include <vector>

namespace orv::test {

struct CommandResult {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
  // The lines of standard error, without their line feeds.
  std::vector<std::string> ErrLines() const;
};

// Runs `program` with `args` (each quoted for the shell) and waits for it.
CommandResult RunCommand(const std::string& program, const std::vector<std::string>& args);

}  // namespace orv::test
