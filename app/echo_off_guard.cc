#include "app/echo_off_guard.h"

#include <termios.h>

#include <atomic>
#include <cerrno>

#include "system/stop_request.h"

namespace vorlant {
namespace {

// Lock-free, so that the handler may read it.
std::atomic<const TerminalModeGuard*> continuing{nullptr};
static_assert(std::atomic<const TerminalModeGuard*>::is_always_lock_free);

extern "C" void turnEchoOffAgain(int) {
  // A run that is stopping has put the echo back for good.
  if (stopRequested()) return;
  const int savedErrno = errno;
  if (const TerminalModeGuard* guard = continuing.load()) {
    guard->reapply();
    // A stop handled while the echo was being turned off again put it back
    // first, and must have the last word.
    if (stopRequested()) guard->restore();
  }
  errno = savedErrno;
}

}  // namespace

EchoOffGuard::EchoOffGuard(int terminalFd) noexcept : noEcho_(terminalFd, ECHO) {
  if (!noEcho_.active()) return;
  continuing = &noEcho_;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  // Restarted, so that a read or write the stop caught simply goes on.
  action.sa_flags = SA_RESTART;
  action.sa_handler = turnEchoOffAgain;
  handling_ = ::sigaction(SIGCONT, &action, &savedContinueAction_) == 0;
}

void EchoOffGuard::putEchoBack() noexcept {
  if (const TerminalModeGuard* guard = continuing.load()) guard->restore();
}

EchoOffGuard::~EchoOffGuard() {
  if (handling_) ::sigaction(SIGCONT, &savedContinueAction_, nullptr);
  continuing = nullptr;
}

}  // namespace vorlant
