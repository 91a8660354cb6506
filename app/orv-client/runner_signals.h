#pragma once
// The runner's signals, read by its frame loop between frames:
// - SIGINT and SIGTERM ask for the quit sequence; the first one is kept (QuitSignal) and the
//   runner exits with 128 + its number after the quit; a second one ends the process at once
//   with that status, without the quit sequence.
// - SIGTSTP (the terminal's "to the background") asks for the application pause: the loop runs
//   the pause callbacks, then StopForPause stops the process as the terminal asked; it returns
//   after SIGCONT and the loop runs the resume callbacks.
// Install and the readers: main thread. The handlers only set flags (and _exit on a second quit).

namespace orv::app {

class RunnerSignals {
 public:
  static void Install();
  // Back to the default dispositions, flags cleared (tests).
  static void Uninstall();

  // The first quit signal received (SIGINT or SIGTERM), 0 when none.
  static int QuitSignal();
  // True once for each stop request received since the last call.
  static bool TakePauseRequest();
  // Stops the process (the default action of SIGTSTP); returns once it is continued.
  static void StopForPause();

  static int ExitStatus(int signal) { return 128 + signal; }
};

}  // namespace orv::app
