#pragma once

#include <csignal>

#include "console/terminal_mode_guard.h"

namespace vorlant {

// Keeps the keys typed during the run off the screen it draws: turns the
// terminal's echo off while it lives, and again each time the process goes on
// in the foreground after a stop (Ctrl-Z, then fg), since the shell sets its
// own mode meanwhile. The mode from before is put back at the end. One guard
// at a time: it owns SIGCONT while it lives.
class EchoOffGuard {
 public:
  explicit EchoOffGuard(int terminalFd) noexcept;
  EchoOffGuard(const EchoOffGuard&) = delete;
  EchoOffGuard& operator=(const EchoOffGuard&) = delete;
  ~EchoOffGuard();

  // Puts the echo of the terminal that the guard of the moment keeps quiet
  // back at once, for a run that is asked to stop: before the run writes
  // anything that could keep it waiting, so that even a program killed then
  // leaves a terminal that echoes. After a stop request a continue no longer
  // turns the echo off. Async-signal-safe; does nothing without a guard.
  static void putEchoBack() noexcept;

 private:
  TerminalModeGuard noEcho_;
  struct sigaction savedContinueAction_ {};
  bool handling_ = false;
};

}  // namespace vorlant
