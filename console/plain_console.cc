#include "console/plain_console.h"

#include "console/terminal_mode_guard.h"

namespace vorlant {

PlainConsole::PlainConsole(int outputFd, int keyboardFd)
    : out_(outputFd), keyboardFd_(keyboardFd) {}

PlainConsole::~PlainConsole() {
  try {
    out_.flush();
  } catch (const std::system_error&) {
    // Only reached when the run could not flush itself; nowhere to report.
  }
}

ComposedItems PlainConsole::compose(std::span<const ScreenItem> items) const {
  ComposedItems composed{{items.begin(), items.end()}, {}};
  for (const ScreenItem& item : items) composed.output.append(item.text).append("\r\n");
  return composed;
}

void PlainConsole::waitForKey(std::string_view prompt) {
  if (keyboardFd_ < 0) return;
  writeLine(prompt);
  flush();
  waitForKeyPress(keyboardFd_);
}

}  // namespace vorlant
