/*
 * Holds the process's one stop request: the signal number, which a handler may set, and a deadline
 * kept apart from it, which is worked out on first use in ordinary code.
 */
#include "system/stop_request.h"

#include <csignal>
#include <optional>
#include <system_error>

namespace vorlant {

namespace stop_request_detail {

volatile std::sig_atomic_t requestingSignal = 0;

void throwStopped() { throw std::system_error(EINTR, std::generic_category(), "stopped"); }

}  // namespace stop_request_detail

namespace {

using stop_request_detail::requestingSignal;

// Only touched outside signal handlers.
std::optional<std::chrono::steady_clock::time_point> deadline;

}  // namespace

void requestStop(int signalNumber) noexcept {
  if (requestingSignal == 0) requestingSignal = signalNumber;
}

void withdrawStopRequest() noexcept {
  requestingSignal = 0;
  deadline.reset();
}

std::chrono::steady_clock::time_point stopDeadline() noexcept {
  // The grace period runs from this first call, not from the signal; later calls return the same
  // time point until withdrawStopRequest() clears it.
  if (!deadline) deadline = std::chrono::steady_clock::now() + kStopGrace;
  return *deadline;
}

}  // namespace vorlant
