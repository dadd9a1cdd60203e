#include "console/open_console.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "console/plain_console.h"
#include "console/terminal_console.h"

namespace vorlant {

std::unique_ptr<Console> openConsole() {
  const bool outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
  const int keyboardFd = outputIsTerminal && ::isatty(STDIN_FILENO) == 1 ? STDIN_FILENO : -1;
  const char* term = std::getenv("TERM");
  if (outputIsTerminal && term != nullptr && *term != '\0' && std::string_view(term) != "dumb") {
    return std::make_unique<TerminalConsole>(STDOUT_FILENO, keyboardFd);
  }
  return std::make_unique<PlainConsole>(STDOUT_FILENO, keyboardFd);
}

}  // namespace vorlant
