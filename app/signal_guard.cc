#include "app/signal_guard.h"

namespace vorlant {
namespace {

StopFlag stopFlag;

extern "C" void requestStop(int signalNumber) { stopFlag.request(signalNumber); }

bool stopsTheRun(int signalNumber) {
  return signalNumber == SIGTERM || signalNumber == SIGHUP || signalNumber == SIGQUIT;
}

}  // namespace

SignalGuard::SignalGuard() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    action.sa_handler = stopsTheRun(kSignals[i]) ? requestStop : SIG_IGN;
    sigaction(kSignals[i], &action, &saved_[i]);
  }
}

SignalGuard::~SignalGuard() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &saved_[i], nullptr);
}

const StopFlag& SignalGuard::stopFlag() const noexcept { return vorlant::stopFlag; }

void SignalGuard::raiseStopSignal() noexcept {
  const int signalNumber = vorlant::stopFlag.signalNumber();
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
