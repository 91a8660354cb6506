// orv-client: the headless runner. Boots the engine on a packaged directory and a writable data
// directory, runs the frame loop paced in real time, shows the loading panel's progress and the
// log in the terminal, and quits cleanly when the game asks to or after the given frames or
// seconds. Exit status: 0 after a clean quit, 1 when the engine stopped on an error, 2 for bad
// arguments, 128 + the signal's number after a quit asked by SIGINT or SIGTERM.
// SIGTSTP and SIGCONT are the application's pause and resume (see runner_signals.h).

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "app/orv-client/client_core.h"
#include "app/orv-client/frame_pacer.h"
#include "app/orv-client/runner_signals.h"
#include "engine/log/q_log.h"
#include "host/log/host_log.h"

namespace {

constexpr const char* kUsage =
    "usage: orv-client [--package DIR] [--data DIR] [--config-url URL] [--frames N | --seconds S]\n"
    "                  [--fps N] [--log-level N] [--screenshot PATH] [--help]\n"
    "  --package DIR     packaged files (default " ORV_DEFAULT_PACKAGE
    ")\n"
    "  --data DIR        writable data, kept between runs (default " ORV_DEFAULT_DATA
    ")\n"
    "  --config-url URL  ask this configuration server for the update (no loopback server)\n"
    "  --frames N        quit after N frames\n"
    "  --seconds S       quit after S seconds\n"
    "  --fps N           frames per second, paced in real time (default 30)\n"
    "  --log-level N     print log lines up to level N: 0 Critical, 1 Error, 3 Warn, 4 Info,\n"
    "                    5 Debug (default 4)\n"
    "  --screenshot PATH save what the screen shows after the last frame as a PNG at quit\n"
    "\n"
    "Configuration server: when the folder DIR-server sits beside the package DIR (the demo's\n"
    "is " ORV_DEFAULT_PACKAGE
    "-server), orv-client serves that update content from a loopback\n"
    "HTTP server on 127.0.0.1 and points the configuration request at it. --config-url URL asks\n"
    "URL instead; without either, the request goes to the config_url of the package's\n"
    "platform/platform.lua.\n"
    "Signals: Ctrl-C or SIGTERM quits cleanly (exit 130 or 143; a second one exits at once);\n"
    "Ctrl-Z pauses the game (the application goes to the background), fg resumes it.\n";

// A field the command line doesn't set keeps its value from here. In frames and seconds, -1 means
// no limit, so 0 stays usable: --frames 0 boots, runs no frame and shuts down.
struct Args {
  std::string package = ORV_DEFAULT_PACKAGE;
  std::string data = ORV_DEFAULT_DATA;
  std::string config_url;
  long frames = -1;
  double seconds = -1;
  int fps = 30;
  int log_level = 4;
  std::string screenshot;
};

// Accepts the text only when strtod consumes all of it: empty text leaves end at text, and "30x"
// leaves it on the x. The finite check turns away "inf" and "nan", which strtod reads as numbers.
// *out is written only on success.
bool ParseNumber(const char* text, double* out) {
  char* end = nullptr;
  double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Returns 0 to go on, else the exit status.
int Parse(int argc, char** argv, Args* a) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      // Negative, so that main can tell it from 0 (go on) and turn it into exit status 0.
      return -1;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "orv-client: %s needs a value\n%s", argv[i], kUsage);
      return 2;
    }
    // The next argument is consumed whatever it looks like: --data --help names a directory called
    // --help. From here on the option itself is argv[i - 1].
    const char* value = argv[++i];
    double n = 0;
    // A value that fails its check falls through to the last else, so unknown options and bad
    // values share one message. ParseNumber comes before the range tests because they read the n
    // it fills.
    if (arg == "--package") {
      a->package = value;
    } else if (arg == "--data") {
      a->data = value;
    } else if (arg == "--screenshot" && *value != '\0') {
      a->screenshot = value;
    } else if (arg == "--config-url") {
      a->config_url = value;
    } else if (arg == "--frames" && ParseNumber(value, &n) && n >= 0 && n == std::floor(n)) {
      a->frames = static_cast<long>(n);
    } else if (arg == "--seconds" && ParseNumber(value, &n) && n >= 0) {
      a->seconds = n;
    } else if (arg == "--fps" && ParseNumber(value, &n) && n >= 1 && n <= 1000) {
      a->fps = static_cast<int>(n);
    } else if (arg == "--log-level" && ParseNumber(value, &n) && n >= 0 && n <= 6) {
      a->log_level = static_cast<int>(n);
    } else {
      std::fprintf(stderr, "orv-client: bad argument %s %s\n%s", argv[i - 1], value, kUsage);
      return 2;
    }
  }
  if (a->frames >= 0 && a->seconds >= 0) {
    std::fprintf(stderr, "orv-client: --frames and --seconds exclude each other\n%s", kUsage);
    return 2;
  }
  return 0;
}

// The terminal: log lines, and the loading panel's progress as a bar redrawn in place (plain
// lines when the output is not a terminal). Log lines come from any thread.
class Console {
 public:
  explicit Console(int log_level) : level_(log_level), tty_(isatty(STDOUT_FILENO) == 1) {}

  // Runs on whichever thread logs. level_ is const, so the filter needs no lock; the mutex keeps
  // lines and the bar from mixing. A shown bar is erased first, then drawn again below the new
  // line.
  void Line(int level, std::string_view text) {
    if (level > level_) return;
    std::lock_guard<std::mutex> g(mutex_);
    if (bar_shown_) std::fputs("\r\033[K", stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    if (bar_shown_) DrawBar();
    std::fflush(stdout);
  }

  void Progress(float fraction, const std::string& tip) {
    std::lock_guard<std::mutex> g(mutex_);
    // Clamped to 0..1, then rounded: 0.426 gives 43 and 1.2 gives 100.
    int percent = static_cast<int>(std::lround(std::fmax(0.f, std::fmin(1.f, fraction)) * 100));
    if (percent == percent_ && tip == tip_) return;
    const bool tip_changed = tip != tip_;
    const int last = percent_;
    percent_ = percent;
    tip_ = tip;
    if (tty_) {
      bar_shown_ = true;
      std::fputs("\r\033[K", stdout);
      DrawBar();
    } else if (tip_changed || percent / 10 != last / 10 || percent == 100) {
      // Without a terminal, a line is printed only for a new tip, a new ten or 100: going from 38
      // to 41 prints, going from 41 to 47 under the same tip doesn't.
      std::printf("loading %3d%% %s\n", percent, tip.c_str());
    }
    std::fflush(stdout);
  }

  // Moves below the bar and leaves its last state visible, so that later output starts on a fresh
  // line and Line stops redrawing it.
  void EndBar() {
    std::lock_guard<std::mutex> g(mutex_);
    if (bar_shown_) std::fputc('\n', stdout);
    bar_shown_ = false;
    std::fflush(stdout);
  }

 private:
  // The caller holds mutex_, which isn't recursive, so this must not lock it. The division rounds
  // down: 43 percent gives 43 * 30 / 100 = 12 marks and 18 dashes. No newline is written, so that
  // the bar can be overwritten in place.
  void DrawBar() {
    constexpr int kWidth = 30;
    int filled = percent_ * kWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '-');
    std::printf("[%s] %3d%% %s", bar.c_str(), percent_, tip_.c_str());
  }

  const int level_;
  const bool tty_;
  std::mutex mutex_;
  bool bar_shown_ = false;
  int percent_ = -1;
  std::string tip_;
};

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (int rc = Parse(argc, argv, &args); rc != 0) return rc < 0 ? 0 : rc;

  Console console(args.log_level);
  // The engine's lines go to the terminal through the console, not the host's stderr sink.
  orv::host::HostLog::SetConsoleEnabled(false);
  // Both callbacks hold a reference to console, so they are removed before main returns. They are
  // added before core is made, so that lines logged during its construction and Boot are shown
  // too.
  int log_observer = orv::QLog::AddObserver(
      [&console](int level, std::string_view text) { console.Line(level, text); });
  int host_log = orv::host::HostLog::Subscribe([&console](std::string_view text, std::string_view,
                                                          orv::host::LogType type) {
    // Host log types are mapped onto the engine's levels: Log is 4, Warning 3, anything else 1.
    // With --log-level 3, plain host lines disappear and warnings stay.
    int level = type == orv::host::LogType::Log ? 4 : type == orv::host::LogType::Warning ? 3 : 1;
    console.Line(level, text);
  });

  orv::app::ClientCore core(
      {.package_dir = args.package, .data_dir = args.data, .config_url = args.config_url});
  // Comes before Boot, so that a quit signal arriving while the engine boots is kept and acted on
  // in the loop.
  orv::app::RunnerSignals::Install();
  int status = 0;
  if (!core.Boot()) {
    std::fprintf(stderr, "orv-client: %s\n", core.error().c_str());
    status = 1;
  } else {
    using Clock = orv::app::FramePacer::Clock;
    const auto start = Clock::now();
    orv::app::FramePacer pacer(args.fps, start);
    // Limits and signals are looked at before the wait, so a signal that arrives during the sleep
    // takes effect after that frame has run.
    for (long frame = 0;; ++frame) {
      if (args.frames >= 0 && frame >= args.frames) break;
      if (args.seconds >= 0 &&
          std::chrono::duration<double>(Clock::now() - start).count() >= args.seconds) {
        break;
      }
      if (int sig = orv::app::RunnerSignals::QuitSignal(); sig != 0) {
        status = orv::app::RunnerSignals::ExitStatus(sig);
        break;
      }
      if (orv::app::RunnerSignals::TakePauseRequest()) {
        // The bar is ended first, so that the shell's output starts on its own line. Pause must
        // run before StopForPause, since nothing runs while the process is stopped.
        console.EndBar();
        core.Pause();
        orv::app::RunnerSignals::StopForPause();
        core.Resume();
        // Makes the next frame due at once, even when the stop was shorter than the wait that was
        // left.
        pacer.Restart(Clock::now());
      }
      std::this_thread::sleep_until(pacer.next());
      pacer.FrameStarted(Clock::now());
      orv::app::StopReason r = core.Frame(0);
      if (auto p = core.LoadingProgress()) console.Progress(p->fraction, p->tip);
      if (r == orv::app::StopReason::kQuitRequested) break;
      if (r == orv::app::StopReason::kEngineError) {
        status = 1;
        break;
      }
    }
    console.EndBar();
    // Comes before Shutdown ends the engine. A failed save is reported but leaves the exit status
    // as it is.
    if (!args.screenshot.empty()) {
      std::string error;
      if (orv::app::ClientCore::SaveScreenshot(args.screenshot, &error)) {
        std::printf("orv-client: screenshot saved to %s\n", args.screenshot.c_str());
      } else {
        std::fprintf(stderr, "orv-client: the screenshot %s was not saved: %s\n",
                     args.screenshot.c_str(), error.c_str());
      }
    }
    core.Shutdown();
    // The cause is the last line, after whatever the shutdown logs.
    if (status == 1) {
      std::fprintf(stderr, "orv-client: engine stopped on an error: %s\n", core.error().c_str());
    }
  }
  orv::QLog::RemoveObserver(log_observer);
  orv::host::HostLog::Unsubscribe(host_log);
  return status;
}
