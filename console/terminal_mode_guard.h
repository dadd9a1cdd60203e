#pragma once

#include <termios.h>

namespace vorlant {

// Turns local-mode flags of a terminal off (ECHO, ICANON) for as long as it
// lives, and puts the saved mode back on every path. Does nothing when the
// descriptor is not a terminal, or is the controlling terminal of a process
// running in the background. Changes take effect at once, without
// discarding typed input: it stays queued for whoever reads next.
//
// The guards alive at a moment are known to the process's signal handlers,
// which put every mode back before the process stops or ends (restoreAll)
// and turn the flags off again once it goes on in the foreground
// (reapplyAll). Guards nest: one made while another lives saves the mode the
// other set, and goes before it.
class TerminalModeGuard {
 public:
  TerminalModeGuard(int fd, tcflag_t localFlagsOff) noexcept;
  TerminalModeGuard(const TerminalModeGuard&) = delete;
  TerminalModeGuard& operator=(const TerminalModeGuard&) = delete;
  ~TerminalModeGuard();

  bool active() const noexcept { return active_; }

  // Turns the flags off once more, after something else has set the
  // terminal's mode (a job-control shell does while the process is stopped).
  // Does nothing when the guard is not active or the process is in the
  // background. Async-signal-safe.
  void reapply() const noexcept;

  // Puts the saved mode back now, as the destructor will. Does nothing when
  // the guard is not active or the process is in the background.
  // Async-signal-safe.
  void restore() const noexcept;

  // restore() for every guard alive, the last made first, so that the
  // terminal ends in the mode found before the first. Async-signal-safe.
  static void restoreAll() noexcept;
  // reapply() for every guard alive, the first made first. Async-signal-safe.
  static void reapplyAll() noexcept;

 private:
  int fd_;
  tcflag_t localFlagsOff_;
  termios saved_{};
  bool active_ = false;
};

}  // namespace vorlant
