#pragma once

#include <csignal>
#include <iterator>

#include "conversion/stop_flag.h"

namespace vorlant {

// How the process treats signals while a run is under way, undone when the
// guard goes:
// - SIGINT is ignored: the break key does not interrupt a run.
// - SIGPIPE and SIGXFSZ are ignored, so a closed pipe or a file-size limit
//   is a write failure the run handles instead of a death with lines still
//   buffered.
// - SIGTERM, SIGHUP and SIGQUIT set the stop flag. Their handler is installed
//   without SA_RESTART, so a read or write blocked on a slow device returns
//   and the run sees the flag.
class SignalGuard {
 public:
  SignalGuard();
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;
  ~SignalGuard();

  const StopFlag& stopFlag() const noexcept;

  // Ends the process by the signal that asked for the stop, with its default
  // action, so the caller sees how it ended. Returns when no signal asked.
  void raiseStopSignal() noexcept;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGPIPE, SIGXFSZ, SIGTERM, SIGHUP, SIGQUIT};
  struct sigaction saved_[std::size(kSignals)];
};

}  // namespace vorlant
