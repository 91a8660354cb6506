/*
 * Turns signals into flags that the frame loop polls. Install routes SIGINT and SIGTERM to one
 * handler and SIGTSTP to another; they store into two sig_atomic_t variables, which QuitSignal and
 * TakePauseRequest read later. StopForPause puts the default action back for a single raise, then
 * sets the handler again.
 */
#include "app/orv-client/runner_signals.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace orv::app {
namespace {

volatile std::sig_atomic_t g_quit_signal = 0;
volatile std::sig_atomic_t g_pause_requested = 0;

void OnQuitSignal(int sig) {
  // _exit may be called from a signal handler, where exit may not; it runs no destructors or
  // atexit functions.
  if (g_quit_signal != 0) _exit(RunnerSignals::ExitStatus(sig));
  g_quit_signal = sig;
}

void OnStopSignal(int) { g_pause_requested = 1; }

void Handle(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void RunnerSignals::Install() {
  Handle(SIGINT, &OnQuitSignal);
  Handle(SIGTERM, &OnQuitSignal);
  Handle(SIGTSTP, &OnStopSignal);
}

void RunnerSignals::Uninstall() {
  for (int sig : {SIGINT, SIGTERM, SIGTSTP}) Handle(sig, SIG_DFL);
  g_quit_signal = 0;
  g_pause_requested = 0;
}

int RunnerSignals::QuitSignal() { return g_quit_signal; }

bool RunnerSignals::TakePauseRequest() {
  if (g_pause_requested == 0) return false;
  // Stop requests that arrive before this reset count as one.
  g_pause_requested = 0;
  return true;
}

void RunnerSignals::StopForPause() {
  // The default action stops the whole process before raise returns; SIGCONT resumes it here.
  Handle(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  Handle(SIGTSTP, &OnStopSignal);
}

}  // namespace orv::app
