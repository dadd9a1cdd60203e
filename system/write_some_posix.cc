#include "system/write_some.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "system/stop_request.h"
#include "system/system_error.h"

namespace vorlant {
namespace {

// Milliseconds left until the stop deadline, for poll(): 0 once it has passed.
int millisecondsLeftAfterStop() {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(stopDeadline() -
                                                                 std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 60000));
}

// Returns once `fd` takes output, or will report why it cannot (an error or
// a hang-up counts as ready: the write says what it is). Before a stop it
// waits as long as it takes; after one only until the stop deadline, and then
// throws the stop's failure.
void waitUntilWritable(int fd) {
  for (;;) {
    const bool stopped = stopRequested();
    pollfd wanted{fd, POLLOUT, 0};
    const int ready = ::poll(&wanted, 1, stopped ? millisecondsLeftAfterStop() : -1);
    if (ready > 0) return;
    if (ready == 0) throwIfStopRequested();
    if (ready < 0 && errno != EINTR) throwSystemError("poll");
  }
}

}  // namespace

std::size_t writeSome(int fd, std::string_view bytes) {
  // Once a stop is requested, a reader that does not take the output must
  // not keep the program: it gets what it takes by the deadline.
  if (stopRequested()) waitUntilWritable(fd);
  const ssize_t written = ::write(fd, bytes.data(), bytes.size());
  if (written > 0) return static_cast<std::size_t>(written);
  if (written == 0) throwSystemError(EIO, "write");
  // Interrupted: by a stop, which the next call sees, or by a signal that
  // asks for nothing.
  if (errno == EINTR) return 0;
  if (errno == EAGAIN || errno == EWOULDBLOCK) {
    waitUntilWritable(fd);
    return 0;
  }
  throwSystemError("write");
}

}  // namespace vorlant
