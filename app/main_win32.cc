// vorlant: converts a fixed-column text listing into a colour-coded bulletin.
// The Windows entry point; main_posix.cc is its twin.

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <new>
#include <string>
#include <vector>

#include "app/console_run.h"
#include "app/diagnostic_output.h"
#include "app/memory_reserve.h"
#include "app/signal_guard.h"
#include "console/console_mode_guard.h"
#include "conversion/command_text.h"
#include "system/windows_path.h"

namespace {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

// A standard descriptor without a handle would be handed to the first file
// the run opens, and screen output would land in the bulletin: each one
// found missing is taken by NUL opened read-only, so writing to it still
// fails. All three are binary: the C runtime must never add a CR before an
// LF, nor stop at Ctrl-Z.
void prepareStandardDescriptors() {
  for (int fd = kStandardInput; fd <= kStandardError; ++fd) {
    if (::_get_osfhandle(fd) == -1) ::_open("NUL", _O_RDONLY | _O_BINARY);
    ::_setmode(fd, _O_BINARY);
  }
}

// The arguments as the user typed them, in UTF-8, which the file names keep
// on their way back to the system (system/windows_path.h): the C runtime's
// own argv holds them in the ANSI code page, which loses every character
// outside it.
std::vector<std::string> utf8Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) throw std::bad_alloc();
  try {
    for (int i = 0; i < count; ++i) arguments.push_back(vorlant::toUtf8(wide[i]));
  } catch (...) {
    ::LocalFree(wide);
    throw;
  }
  ::LocalFree(wide);
  return arguments;
}

std::string commandText() {
  const std::vector<std::string> arguments = utf8Arguments();
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return vorlant::joinArguments(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

int main() {
  prepareStandardDescriptors();
  const vorlant::MemoryReserve reserve;
  if (!reserve.held()) {
    vorlant::writeStandardError("vorlant: out of memory\n");
    return 1;
  }
  vorlant::SignalGuard signals;
  std::vector<std::string> diagnostics;
  int status = 1;
  {
    // Keys typed during the run must not appear on the screen it draws, and
    // the screen is drawn by control sequences; the modes go back after the
    // console has put the terminal's own colour back.
    const vorlant::ConsoleModeGuard modes(kStandardInput, kStandardOutput);
    status = vorlant::runOnConsole(commandText, diagnostics);
    // Once the screen is finished: where standard error is the console the
    // screen is drawn on, each line then stands below everything it shows.
    // In UTF-8, as the names were typed.
    vorlant::writeDiagnostics(diagnostics);
  }
  signals.raiseStopSignal();
  return status;
}
