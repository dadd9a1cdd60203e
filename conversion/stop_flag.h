#pragma once

#include <csignal>

namespace vorlant {

// A request to end the run early, set from a signal handler and seen by the
// run at its next line.
class StopFlag {
 public:
  // Async-signal-safe.
  void request(int signalNumber) noexcept { signal_ = signalNumber; }
  bool requested() const noexcept { return signal_ != 0; }
  // The signal that asked for the stop; 0 when none did.
  int signalNumber() const noexcept { return signal_; }

 private:
  volatile std::sig_atomic_t signal_ = 0;
};

}  // namespace vorlant
