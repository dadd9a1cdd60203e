#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "console/terminal_output.h"

namespace vorlant {

void writeIfTakenAtOnce(int fd, std::string_view bytes) noexcept {
  pollfd ready{fd, POLLOUT, 0};
  if (::poll(&ready, 1, 0) != 1 || (ready.revents & POLLOUT) == 0) return;
  [[maybe_unused]] const ssize_t written = ::write(fd, bytes.data(), bytes.size());
}

void restartPausedOutput(int fd) noexcept {
  if (::tcgetpgrp(fd) != ::getpgrp()) return;
  // TCOON alone only undoes a TCOOFF; after one it undoes a Ctrl-S as well.
  ::tcflow(fd, TCOOFF);
  ::tcflow(fd, TCOON);
}

}  // namespace vorlant
