#include "console/terminal_mode_guard.h"

#include <unistd.h>

namespace vorlant {

TerminalModeGuard::TerminalModeGuard(int fd, tcflag_t localFlagsOff) noexcept : fd_(fd) {
  if (::tcgetattr(fd_, &saved_) != 0) return;
  termios changed = saved_;
  changed.c_lflag &= ~localFlagsOff;
  if ((localFlagsOff & ICANON) != 0) {
    changed.c_cc[VMIN] = 1;
    changed.c_cc[VTIME] = 0;
  }
  // TCSANOW rather than TCSAFLUSH: keys typed so far must not be thrown away.
  active_ = ::tcsetattr(fd_, TCSANOW, &changed) == 0;
}

TerminalModeGuard::~TerminalModeGuard() {
  if (active_) ::tcsetattr(fd_, TCSANOW, &saved_);
}

void waitForKeyPress(int keyboardFd) noexcept {
  const TerminalModeGuard singleKeys(keyboardFd, ECHO | ICANON);
  char key = 0;
  [[maybe_unused]] const ssize_t got = ::read(keyboardFd, &key, 1);
}

}  // namespace vorlant
