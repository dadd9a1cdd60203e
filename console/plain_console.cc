#include "console/plain_console.h"

#include <system_error>

namespace vorlant {

PlainConsole::PlainConsole(int outputFd, int keyboardFd) : Console(keyboardFd), out_(outputFd) {}

PlainConsole::~PlainConsole() {
  try {
    out_.flush();
  } catch (const std::system_error&) {
    // Only reached when the run could not flush itself; nowhere to report.
  }
}

void PlainConsole::writeLine(std::string_view text) {
  out_.append(text);
  out_.append("\r\n");
}

std::string PlainConsole::outputOf(std::span<const ScreenItem> items) const {
  std::string output;
  for (const ScreenItem& item : items) output.append(item.text).append("\r\n");
  return output;
}

}  // namespace vorlant
