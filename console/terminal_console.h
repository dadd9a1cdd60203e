#pragma once

#include "console/console.h"

namespace vorlant {

// A colour terminal driven by ANSI control sequences. PC palette numbers map
// to the terminal's own sixteen colours; the background is left alone. The
// terminal's default foreground colour is restored when the console goes.
class TerminalConsole final : public BufferedConsole {
 public:
  // `keyboardFd` is the terminal to wait on for a key, or -1 for none.
  TerminalConsole(int outputFd, int keyboardFd);
  ~TerminalConsole() override;

  // For the signal handlers, on the terminal of the console alive at the
  // moment (the last made); both do nothing without one, and are
  // async-signal-safe.
  //
  // Gives the terminal its default foreground colour back now, for a process
  // about to stop, so that what the shell writes meanwhile is not in the
  // run's colour. Written past the console's buffer, and only if the
  // terminal takes it at once.
  static void putDefaultColourBack() noexcept;
  // Restarts the terminal's output if it was paused (Ctrl-S), so that what a
  // run that is asked to stop still writes can get through. Only in the
  // foreground: from the background the attempt would stop the process.
  static void restartOutput() noexcept;

  void clear() override;
  void setColour(int paletteNumber) override;
  bool isDisplay() const noexcept override { return true; }

 private:
  // The control sequences and texts, so that a redraw is one copy.
  std::string outputOf(std::span<const ScreenItem> items) const override;
};

}  // namespace vorlant
