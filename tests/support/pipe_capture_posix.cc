/*
 * Captures output in a pipe whose read end never blocks, so take() can drain it and return at
 * once. Each end has its own status flags, which lets the write end alone be made blocking.
 */
#include "tests/support/pipe_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "system/system_error.h"

namespace vorlant::testing {
PipeCapture::PipeCapture() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throwSystemError("pipe2");
  read_ = fds[0];
  write_ = fds[1];
  // Writers see a blocking pipe, as a program's standard output would be.
  ::fcntl(write_, F_SETFL, ::fcntl(write_, F_GETFL) & ~O_NONBLOCK);
}

PipeCapture::~PipeCapture() {
  closeReadEnd();
  ::close(write_);
}

std::string PipeCapture::take() {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(read_, buffer, sizeof buffer);
    if (got > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    } else if (got == -1 && errno == EINTR) {
      continue;
    } else {
      // Reached when the pipe is empty (EAGAIN), at end of file, or after closeReadEnd().
      return bytes;
    }
  }
}

void PipeCapture::closeReadEnd() noexcept {
  if (read_ != -1) ::close(read_);
  // The -1 keeps the destructor from closing the descriptor a second time.
  read_ = -1;
}

}  // namespace vorlant::testing
