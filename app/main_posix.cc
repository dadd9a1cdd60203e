// vorlant: converts a fixed-column text listing into a colour-coded bulletin.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/diagnostic_output.h"
#include "app/memory_reserve.h"
#include "app/signal_guard.h"
#include "console/open_console.h"
#include "console/terminal_mode_guard.h"
#include "conversion/command_text.h"
#include "conversion/conversion_run.h"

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

int exitStatus(vorlant::RunOutcome outcome) {
  return outcome == vorlant::RunOutcome::kFailed ? 1 : 0;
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
  int status = 1;
  std::vector<std::string> diagnostics;
  try {
    // Keys typed during the run must not appear on the screen it draws.
    const vorlant::TerminalModeGuard noEcho(STDIN_FILENO, ECHO);
    const std::unique_ptr<vorlant::Console> console = vorlant::openConsole();
    vorlant::ConversionRun run(*console);
    status = exitStatus(run.run(vorlant::joinArguments(argc, argv)));
    diagnostics = run.takeDiagnostics();
  } catch (const std::bad_alloc&) {
    // The run itself catches every failure; this is one before it could
    // start (no memory for the screen's buffer or for the run), with nothing
    // drawn yet.
    vorlant::writeStandardError("vorlant: out of memory\n");
  } catch (const std::exception& failure) {
    vorlant::writeStandardError("vorlant: ");
    vorlant::writeStandardError(failure.what());
    vorlant::writeStandardError("\n");
  } catch (...) {
    vorlant::writeStandardError("vorlant: failed for a reason it cannot name\n");
  }
  // Once the screen is finished and the console has given the terminal its
  // own colour back: where standard error is the terminal the screen is
  // drawn on, each line then stands below everything the screen shows.
  vorlant::writeDiagnostics(diagnostics);
  signals.raiseStopSignal();
  return status;
}
