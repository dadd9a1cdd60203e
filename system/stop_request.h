#pragma once

#include <chrono>
#include <csignal>
#include <string>

namespace vorlant {

// The process's request to end its run early, made from a signal handler and
// seen wherever the program can wait: before every block read from the
// listing, in every write of buffered output, between the directories a name
// is looked up in, and before every listing line.
//
// After a request, output still buffered is written only as far as it goes
// by stopDeadline(); whoever makes the request from a signal handler also
// makes sure that a system call which began to sleep just as it came is
// interrupted (see app/signal_guard.h), so that no wait can miss it.

// Records a request by `signalNumber`; the first one made is kept.
// Async-signal-safe.
void requestStop(int signalNumber) noexcept;

namespace stop_request_detail {
// The signal that made the request, 0 before one; written only by
// requestStop() and withdrawStopRequest(). Visible here so that the check
// made before every listing line is a load, not a call.
extern volatile std::sig_atomic_t requestingSignal;
[[noreturn]] void throwStopped();
}  // namespace stop_request_detail

inline bool stopRequested() noexcept { return stop_request_detail::requestingSignal != 0; }

// The signal that made the request; 0 when none did. On Windows, where
// console control events take the place of signals, the number stands for
// the event (see app/signal_guard.h).
inline int stopSignal() noexcept { return stop_request_detail::requestingSignal; }

// What made the request numbered `signalNumber`, as a person calls it
// ("SIGTERM"; "Ctrl-Break" on Windows).
std::string stopCauseName(int signalNumber);

// Throws std::system_error with EINTR when a request was made.
inline void throwIfStopRequested() {
  if (stopRequested()) [[unlikely]]
    stop_request_detail::throwStopped();
}

// Forgets the request and its deadline, for a process that makes more than
// one run (a test).
void withdrawStopRequest() noexcept;

// How long output may still be waited for once a request is seen: all waits
// after it together, not each of them.
inline constexpr std::chrono::milliseconds kStopGrace{1000};

// kStopGrace after the first call once a request is made. Output is not
// waited for beyond it.
std::chrono::steady_clock::time_point stopDeadline() noexcept;

}  // namespace vorlant
