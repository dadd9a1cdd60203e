#pragma once

#include <csignal>
#include <ctime>
#include <iterator>

namespace vorlant {

// How the process treats signals while a run is under way, undone when the
// guard goes:
// - SIGINT is ignored: the break key does not interrupt a run.
// - SIGPIPE and SIGXFSZ are ignored, so a closed pipe or a file-size limit
//   is a write failure the run handles instead of a death with lines still
//   buffered.
// - SIGTERM, SIGHUP and SIGQUIT request a stop (system/stop_request.h). Their
//   handler is installed without SA_RESTART, so a system call sleeping on a
//   slow device returns with EINTR and the run sees the request. One that
//   only began to sleep after the handler ran is woken too: from the request
//   on, a timer interrupts the process every few milliseconds (SIGALRM, with
//   a handler that does nothing else), so no wait can miss the request. The
//   handler also puts the terminal's echo back at once
//   (EchoOffGuard::putEchoBack), before the run writes anything more.
class SignalGuard {
 public:
  SignalGuard();
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;
  ~SignalGuard();

  // Ends the process by the signal that asked for the stop, with its default
  // action, so the caller sees how it ended. Returns when no signal asked.
  void raiseStopSignal() noexcept;

 private:
  static constexpr int kSignals[] = {SIGALRM, SIGINT, SIGPIPE, SIGXFSZ, SIGTERM, SIGHUP, SIGQUIT};
  struct sigaction saved_[std::size(kSignals)];
  bool timerCreated_ = false;
};

}  // namespace vorlant
