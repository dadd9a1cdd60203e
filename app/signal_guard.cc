#include "app/signal_guard.h"

#include <cerrno>

#include "app/echo_off_guard.h"
#include "system/stop_request.h"

namespace vorlant {
namespace {

// How often the process is interrupted once a stop is requested: short next
// to the grace that output gets after a stop, long enough to cost nothing.
constexpr long kInterruptNanoseconds = 10'000'000;

timer_t interrupter;
volatile std::sig_atomic_t interrupterReady = 0;

extern "C" void stopRun(int signalNumber) {
  const int savedErrno = errno;
  requestStop(signalNumber);
  EchoOffGuard::putEchoBack();
  if (interrupterReady != 0) {
    const itimerspec repeatedly{{0, kInterruptNanoseconds}, {0, kInterruptNanoseconds}};
    ::timer_settime(interrupter, 0, &repeatedly, nullptr);
  }
  errno = savedErrno;
}

// Its only work is to make a sleeping system call return.
extern "C" void interruptSleep(int) {}

bool stopsTheRun(int signalNumber) {
  return signalNumber == SIGTERM || signalNumber == SIGHUP || signalNumber == SIGQUIT;
}

}  // namespace

SignalGuard::SignalGuard() {
  // The interrupter must be ready, and SIGALRM handled, before a stop can
  // arm it.
  sigevent alarm{};
  alarm.sigev_notify = SIGEV_SIGNAL;
  alarm.sigev_signo = SIGALRM;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    // One handler at a time: a second stop waits for the first to be recorded.
    for (const int other : kSignals) {
      if (stopsTheRun(other)) sigaddset(&action.sa_mask, other);
    }
    action.sa_flags = 0;
    if (kSignals[i] == SIGALRM) {
      action.sa_handler = interruptSleep;
    } else {
      action.sa_handler = stopsTheRun(kSignals[i]) ? stopRun : SIG_IGN;
    }
    sigaction(kSignals[i], &action, &saved_[i]);
    if (kSignals[i] == SIGALRM) {
      timerCreated_ = ::timer_create(CLOCK_MONOTONIC, &alarm, &interrupter) == 0;
      interrupterReady = timerCreated_ ? 1 : 0;
    }
  }
}

SignalGuard::~SignalGuard() {
  // In reverse, so that SIGALRM is handled until no stop can arm the timer.
  for (std::size_t i = std::size(kSignals); i-- > 0;) {
    if (kSignals[i] == SIGALRM && timerCreated_) {
      interrupterReady = 0;
      ::timer_delete(interrupter);
    }
    sigaction(kSignals[i], &saved_[i], nullptr);
  }
}

void SignalGuard::raiseStopSignal() noexcept {
  const int signalNumber = stopSignal();
  if (signalNumber == 0) return;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  sigaction(signalNumber, &action, nullptr);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signalNumber);
  sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
  raise(signalNumber);
}

}  // namespace vorlant
