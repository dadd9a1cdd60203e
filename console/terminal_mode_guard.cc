#include "console/terminal_mode_guard.h"

#include <unistd.h>

namespace vorlant {

namespace {

// A job in the background may not change its terminal: the attempt would stop
// it with SIGTTOU, so that a run started with "&" would never finish. Keys
// typed meanwhile go to the foreground job, so there is no echo to keep off
// the screen either, and the job in the foreground has set the mode it wants.
bool inBackground(int fd) noexcept {
  const pid_t foreground = ::tcgetpgrp(fd);
  return foreground != -1 && foreground != ::getpgrp();
}

termios withFlagsOff(termios mode, tcflag_t localFlagsOff) noexcept {
  mode.c_lflag &= ~localFlagsOff;
  if ((localFlagsOff & ICANON) != 0) {
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
  }
  return mode;
}

}  // namespace

TerminalModeGuard::TerminalModeGuard(int fd, tcflag_t localFlagsOff) noexcept
    : fd_(fd), localFlagsOff_(localFlagsOff) {
  if (::tcgetattr(fd_, &saved_) != 0 || inBackground(fd_)) return;
  const termios changed = withFlagsOff(saved_, localFlagsOff_);
  // TCSANOW rather than TCSAFLUSH: keys typed so far must not be thrown away.
  active_ = ::tcsetattr(fd_, TCSANOW, &changed) == 0;
}

void TerminalModeGuard::reapply() const noexcept {
  termios current{};
  if (!active_ || inBackground(fd_) || ::tcgetattr(fd_, &current) != 0) return;
  const termios changed = withFlagsOff(current, localFlagsOff_);
  ::tcsetattr(fd_, TCSANOW, &changed);
}

void TerminalModeGuard::restore() const noexcept {
  if (active_ && !inBackground(fd_)) ::tcsetattr(fd_, TCSANOW, &saved_);
}

TerminalModeGuard::~TerminalModeGuard() { restore(); }

void waitForKeyPress(int keyboardFd) noexcept {
  const TerminalModeGuard singleKeys(keyboardFd, ECHO | ICANON);
  char key = 0;
  [[maybe_unused]] const ssize_t got = ::read(keyboardFd, &key, 1);
}

}  // namespace vorlant
