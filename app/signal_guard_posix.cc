#include "app/signal_guard.h"

#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <iterator>

#include "console/redraw_request.h"
#include "console/terminal_console.h"
#include "console/terminal_mode_guard.h"
#include "system/stop_request.h"

namespace vorlant {
namespace {

// How often the process is interrupted once a stop is requested: short next
// to the grace that output gets after a stop, long enough to cost nothing.
constexpr long kInterruptMicroseconds = 10'000;

constexpr int kStopSignals[] = {SIGTERM, SIGHUP, SIGQUIT};

timer_t interrupter;
// 1 once the process's own timer is made; without it, the interval timer
// stands in.
volatile std::sig_atomic_t interrupterMade = 0;

// Interrupts the process every few milliseconds from now on.
void armInterrupter() noexcept {
  constexpr timespec kInterval{0, kInterruptMicroseconds * 1000};
  if (interrupterMade != 0) {
    const itimerspec repeatedly{kInterval, kInterval};
    if (::timer_settime(interrupter, 0, &repeatedly, nullptr) == 0) return;
  }
  constexpr timeval kTimerInterval{0, kInterruptMicroseconds};
  const itimerval repeatedly{kTimerInterval, kTimerInterval};
  ::setitimer(ITIMER_REAL, &repeatedly, nullptr);
}

extern "C" void stopRun(int signalNumber) {
  const int savedErrno = errno;
  requestStop(signalNumber);
  TerminalModeGuard::restoreAll();
  TerminalConsole::restartOutput();
  armInterrupter();
  errno = savedErrno;
}

// Its only work is to make a sleeping system call return.
extern "C" void interruptSleep(int) {}

// Whether the screen is a terminal and the process is its foreground job.
bool screenInForeground() noexcept { return ::tcgetpgrp(STDOUT_FILENO) == ::getpgrp(); }

// Each guard minds its own terminal, and leaves it alone from the background
// (TerminalModeGuard). Also the end of every stop by Ctrl-Z (see suspendRun),
// and harmless when nothing changed the terminal: the flags are only turned
// off again.
void turnModesOffAgain() noexcept {
  // A run that is stopping has put the modes back for good.
  if (stopRequested()) return;
  TerminalModeGuard::reapplyAll();
  // A stop handled while the modes were being turned off again put them
  // back first, and must have the last word.
  if (stopRequested()) TerminalModeGuard::restoreAll();
}

extern "C" void continueRun(int) {
  const int savedErrno = errno;
  turnModesOffAgain();
  if (screenInForeground()) requestRedraw();
  errno = savedErrno;
}

extern "C" void suspendRun(int) {
  const int savedErrno = errno;
  // From the background the terminal is not the run's to touch.
  if (screenInForeground()) TerminalConsole::putDefaultColourBack();
  TerminalModeGuard::restoreAll();
  // Stopped the way the default action stops it, so that the shell sees a
  // stopped job; this handler is back once the process goes on.
  struct sigaction defaultAction {};
  sigemptyset(&defaultAction.sa_mask);
  defaultAction.sa_handler = SIG_DFL;
  struct sigaction thisHandler {};
  ::sigaction(SIGTSTP, &defaultAction, &thisHandler);
  sigset_t suspend;
  sigemptyset(&suspend);
  sigaddset(&suspend, SIGTSTP);
  sigset_t before;
  ::sigprocmask(SIG_UNBLOCK, &suspend, &before);
  ::raise(SIGTSTP);
  // Continued, or never stopped: the system drops the stop of a process
  // whose group no shell minds (an orphaned one). Either way the modes are
  // due again; continueRun has already turned them off after a real stop.
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::sigaction(SIGTSTP, &thisHandler, nullptr);
  turnModesOffAgain();
  errno = savedErrno;
}

bool ignoredAtStart(int signalNumber) {
  struct sigaction current {};
  return ::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void install(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  // One handler at a time: a second stop waits for the first to be recorded,
  // and a stop waits for Ctrl-Z or a continue to finish with the terminal.
  for (const int stop : kStopSignals) sigaddset(&action.sa_mask, stop);
  sigaddset(&action.sa_mask, SIGCONT);
  action.sa_flags = flags;
  action.sa_handler = handler;
  ::sigaction(signalNumber, &action, nullptr);
}

}  // namespace

SignalGuard::SignalGuard() {
  // The interrupter must be ready, and SIGALRM handled, before a stop can
  // arm it.
  install(SIGALRM, interruptSleep, 0);
  sigevent alarm{};
  alarm.sigev_notify = SIGEV_SIGNAL;
  alarm.sigev_signo = SIGALRM;
  interrupterMade = ::timer_create(CLOCK_MONOTONIC, &alarm, &interrupter) == 0 ? 1 : 0;

  for (const int ignored : {SIGINT, SIGPIPE, SIGXFSZ}) install(ignored, SIG_IGN, 0);
  sigset_t handled;
  sigemptyset(&handled);
  sigaddset(&handled, SIGALRM);
  for (const int stop : kStopSignals) {
    if (ignoredAtStart(stop)) continue;
    install(stop, stopRun, 0);
    sigaddset(&handled, stop);
  }
  // Restarted, so that a read or write the stop caught simply goes on.
  if (!ignoredAtStart(SIGTSTP)) {
    install(SIGTSTP, suspendRun, SA_RESTART);
    sigaddset(&handled, SIGTSTP);
  }
  install(SIGCONT, continueRun, SA_RESTART);
  sigaddset(&handled, SIGCONT);
  ::sigprocmask(SIG_UNBLOCK, &handled, nullptr);
}

void SignalGuard::raiseStopSignal() noexcept {
  const int signalNumber = stopSignal();
  if (signalNumber == 0) return;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  ::sigaction(signalNumber, &action, nullptr);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signalNumber);
  ::sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
  ::raise(signalNumber);
}

}  // namespace vorlant
