#include "system/output_buffer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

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

OutputBuffer::OutputBuffer(int fd, std::size_t capacity)
    : fd_(fd),
      capacity_(capacity),
      // Every byte is put in before it is written out: no need to clear them.
      data_(std::make_unique_for_overwrite<char[]>(capacity)) {}

void OutputBuffer::appendSlow(std::string_view bytes) {
  while (!bytes.empty()) {
    if (end_ == capacity_) flush();
    const std::size_t chunk = std::min(bytes.size(), capacity_ - end_);
    std::memcpy(data_.get() + end_, bytes.data(), chunk);
    end_ += chunk;
    bytes.remove_prefix(chunk);
  }
}

void OutputBuffer::makeRoom(std::size_t length) {
  if (length > capacity_) throw std::length_error("OutputBuffer::room: more than the capacity");
  flush();
}

void OutputBuffer::flush() {
  while (begin_ < end_) {
    // Once a stop is requested, a reader that does not take the output must
    // not keep the program: it gets what it takes by the deadline.
    if (stopRequested()) waitUntilWritable(fd_);
    const ssize_t written = ::write(fd_, data_.get() + begin_, end_ - begin_);
    if (written < 0) {
      // Interrupted: by a stop, which the next round sees, or by a signal
      // that asks for nothing.
      if (errno == EINTR) continue;
      // A descriptor its opener made non-blocking is waited for, as a
      // blocking one would be.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        waitUntilWritable(fd_);
        continue;
      }
      throwSystemError("write");
    }
    if (written == 0) throwSystemError(EIO, "write");
    begin_ += static_cast<std::size_t>(written);
  }
  begin_ = end_ = 0;
}

}  // namespace vorlant
