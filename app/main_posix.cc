// vorlant: converts a fixed-column text listing into a colour-coded bulletin.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/console_run.h"
#include "app/diagnostic_output.h"
#include "app/memory_reserve.h"
#include "app/signal_guard.h"
#include "console/terminal_mode_guard.h"
#include "conversion/command_text.h"

namespace {

// A closed standard descriptor would be handed to the first file the run
// opens, and screen output would land in the bulletin. Each one found closed
// is taken by /dev/null opened read-only, so writing to it still fails as a
// closed descriptor does.
void occupyClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1) ::open("/dev/null", O_RDONLY);
  }
}

}  // namespace

int main(int argc, char** argv) {
  occupyClosedStandardDescriptors();
  const vorlant::MemoryReserve reserve;
  if (!reserve.held()) {
    vorlant::writeStandardError("vorlant: out of memory\n");
    return 1;
  }
  vorlant::SignalGuard signals;
  std::vector<std::string> diagnostics;
  int status = 1;
  {
    // Keys typed during the run must not appear on the screen it draws.
    const vorlant::TerminalModeGuard noEcho(STDIN_FILENO, ECHO);
    status = vorlant::runOnConsole([&] { return vorlant::joinArguments(argc, argv); }, diagnostics);
  }
  // Once the screen is finished and the console has given the terminal its
  // own colour back: where standard error is the terminal the screen is
  // drawn on, each line then stands below everything the screen shows.
  vorlant::writeDiagnostics(diagnostics);
  signals.raiseStopSignal();
  return status;
}
