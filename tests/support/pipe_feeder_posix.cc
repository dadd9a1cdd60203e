/*
 * Feeds a pipe from a thread that owns the write end and closes it when done, which gives the
 * reader its end of file. SIGPIPE is ignored for the whole process from the first feeder on, so a
 * vanished reader shows up as a failed write.
 */
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <system_error>

#include "tests/support/pipe_feeder.h"

namespace vorlant::testing {

PipeFeeder::PipeFeeder(std::string bytes, unsigned seed) {
  ::signal(SIGPIPE, SIG_IGN);
  if (::pipe(ends_) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  writer_ = std::thread([this, bytes = std::move(bytes), seed] {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> chunk(1, 5000);
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t size = std::min(chunk(random), bytes.size() - at);
      const ssize_t written = ::write(ends_[1], bytes.data() + at, size);
      if (written <= 0) break;  // the reading side gave up
      at += static_cast<std::size_t>(written);
    }
    ::close(ends_[1]);
  });
}

PipeFeeder::~PipeFeeder() {
  ::close(ends_[0]);
  // The read end is closed first: a writer blocked on a full pipe then fails and can be joined.
  writer_.join();
}

std::string PipeFeeder::readingEndName() const { return "/dev/fd/" + std::to_string(ends_[0]); }

}  // namespace vorlant::testing
