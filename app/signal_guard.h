#pragma once

#include <csignal>

namespace vorlant {

// How the process treats signals from the start of a run to its exit. Made
// once, first thing in main; what it sets lasts until the process exits, so
// that no signal the program brings about itself (SIGPIPE from a closed
// output, SIGALRM from its timer) can end a run that has finished.
//
// - A signal ignored when the process starts stays ignored (nohup, a parent's
//   SIG_IGN): that is the caller's word. The others handled here are
//   unblocked, so a parent's mask cannot keep a stop out.
// - SIGINT is ignored: the break key does not interrupt a run.
// - SIGPIPE and SIGXFSZ are ignored, so a closed pipe or a file-size limit
//   is a write failure the run handles instead of a death with lines still
//   buffered.
// - SIGTERM, SIGHUP and SIGQUIT request a stop (system/stop_request.h). The
//   handler puts the terminal's modes back at once
//   (TerminalModeGuard::restoreAll) and restarts a paused terminal's output,
//   before the run writes anything more. It is installed without
//   SA_RESTART, so a system call sleeping on a slow device returns with
//   EINTR and the run sees the request. One that only began to sleep after
//   the handler ran is woken too: from the request on, a timer interrupts
//   the process every few milliseconds (SIGALRM, with a handler that does
//   nothing else), so no wait can miss the request. Where the system refuses
//   a timer of the process's own (RLIMIT_SIGPENDING), the process's interval
//   timer does it instead, which needs nothing the limit counts.
// - SIGTSTP (Ctrl-Z) gives the terminal its default colour and its modes
//   back, then stops the process as the default action would; whatever the
//   shell, the person at the prompt finds the terminal as it was.
// - SIGCONT turns the modes off again (TerminalModeGuard::reapplyAll) on a
//   terminal whose foreground job the process is, and, when the screen is
//   such a terminal, asks for it to be drawn afresh
//   (console/redraw_request.h). In the background the terminal is left
//   alone.
class SignalGuard {
 public:
  SignalGuard();
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;
  ~SignalGuard() = default;

  // Ends the process by the signal that asked for the stop, with its default
  // action, so the caller sees how it ended. Returns when no signal asked.
  void raiseStopSignal() noexcept;
};

}  // namespace vorlant
