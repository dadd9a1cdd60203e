/*
 * Feeds a listing to a running program through a FIFO, so that a test can stop it at a known
 * point. The constructor makes the FIFO, connect opens the writing end that write needs, and
 * startRunWaitingForMore goes on to wait until the program blocks reading it.
 */
#include "tests/end_to_end/listing_pipe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <system_error>
#include <thread>

namespace vorlant::testing {

ListingPipe::ListingPipe(std::string path) : path_(std::move(path)) {
  if (::mkfifo(path_.c_str(), 0600) != 0) {
    throw std::system_error(errno, std::generic_category(), "mkfifo");
  }
}

void ListingPipe::connect() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!writer_.isOpen() && std::chrono::steady_clock::now() < deadline) {
    // With O_NONBLOCK this open fails at once while nobody reads the FIFO, so the deadline holds;
    // a blocking open could hang the test.
    writer_ = FileDescriptor(::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (!writer_.isOpen()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(writer_.isOpen()) << "the program never opened its listing";
  ::fcntl(writer_.get(), F_SETFL, 0);
}

void ListingPipe::write(const std::string& bytes) {
  ASSERT_EQ(::write(writer_.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

void startRunWaitingForMore(PtySession& session, ListingPipe& listing, const std::string& head) {
  startRunWaitingForMore(session.pid(), listing, head);
}

void startRunWaitingForMore(pid_t program, ListingPipe& listing, const std::string& head) {
  listing.connect();
  listing.write(head);
  // The program's open() may not have returned yet when the FIFO connects.
  std::optional<int> fd;
  // At 1 ms a try, the program gets at least 20 seconds to show the descriptor.
  for (int tries = 0; !fd && tries < 20000; ++tries) {
    fd = descriptorFor(program, listing.path());
    if (!fd) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(fd.has_value()) << "the listing is not open";
  ASSERT_TRUE(waitUntilBlockedInRead(program, *fd));
}

}  // namespace vorlant::testing
