#include <windows.h>

#include <chrono>

#include "app/console_control.h"
#include "app/signal_guard.h"
#include "system/stop_request.h"

// On Windows, console control events take the place of signals:
// - Ctrl-C is ignored, as SIGINT is elsewhere: the break key does not
//   interrupt a run.
// - Ctrl-Break, the console window closing, logoff and shutdown request a
//   stop (system/stop_request.h), numbered by the event plus one.
// The system runs the handler on a thread of its own. For a closing console,
// logoff and shutdown it ends the process as soon as the handler returns,
// which would lose the lines still buffered, so the handler holds on while
// the run ends, which it does within the stop's grace; meanwhile it cancels
// any read or write the run's thread sits in, so that no wait can miss the
// request. The system's own limit for a handler (about five seconds) is
// beyond that.
namespace vorlant {
namespace {

// What a process ended by Ctrl-C or Ctrl-Break exits with (STATUS_CONTROL_C_EXIT).
constexpr UINT kEndedByControlEvent = 0xC000013A;

constexpr DWORD kCancelEveryMilliseconds = 10;
constexpr auto kHandlerHoldsOn = kStopGrace + std::chrono::seconds(3);

HANDLE runThread = nullptr;

BOOL WINAPI handleControlEvent(DWORD event) { return handleConsoleControlEvent(event); }

}  // namespace

int handleConsoleControlEvent(unsigned long event) noexcept {
  if (event == CTRL_C_EVENT) return TRUE;
  requestStop(static_cast<int>(event) + 1);
  // The run's thread ends the process (SignalGuard::raiseStopSignal) before
  // this ends.
  const auto until = std::chrono::steady_clock::now() + kHandlerHoldsOn;
  while (std::chrono::steady_clock::now() < until) {
    if (runThread != nullptr) ::CancelSynchronousIo(runThread);
    ::Sleep(kCancelEveryMilliseconds);
  }
  return TRUE;
}

SignalGuard::SignalGuard() {
  // A handle of the thread itself, which GetCurrentThread() is not; kept
  // until the process exits, as the handler may use it until then.
  ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &runThread,
                    0, FALSE, DUPLICATE_SAME_ACCESS);
  ::SetConsoleCtrlHandler(handleControlEvent, TRUE);
}

void SignalGuard::raiseStopSignal() noexcept {
  if (stopSignal() == 0) return;
  ::ExitProcess(kEndedByControlEvent);
}

}  // namespace vorlant
