/*
 * Settles the keyboard descriptor and the kind of console from the same look at standard output.
 */
#include "console/open_console.h"

#include <cstdio>

#include "console/plain_console.h"
#include "console/terminal_console.h"
#include "console/terminal_kind.h"

namespace vorlant {

std::unique_ptr<Console> openConsole() {
  const int output = ::fileno(stdout);
  const int input = ::fileno(stdin);
  const bool outputIsTerminal = isTerminal(output);
  // With output going to a file this is -1 even if someone is typing.
  const int keyboardFd = outputIsTerminal && isTerminal(input) ? input : -1;
  if (outputIsTerminal && drawsControlSequences(output)) {
    return std::make_unique<TerminalConsole>(output, keyboardFd);
  }
  return std::make_unique<PlainConsole>(output, keyboardFd);
}

}  // namespace vorlant
