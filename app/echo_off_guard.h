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

 private:
  TerminalModeGuard noEcho_;
  struct sigaction savedContinueAction_ {};
  bool handling_ = false;
};

}  // namespace vorlant
