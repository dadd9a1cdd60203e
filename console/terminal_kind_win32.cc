#include <io.h>
#include <windows.h>

#include "console/terminal_kind.h"

namespace vorlant {
namespace {

bool consoleMode(int fd, DWORD& mode) noexcept {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

}  // namespace

// Only a console has a console mode.
bool isTerminal(int fd) noexcept {
  DWORD mode = 0;
  return consoleMode(fd, mode);
}

// TERM means nothing to a Windows console; the mode the program set at
// start (console/console_mode_guard.h) says whether it draws sequences.
bool drawsControlSequences(int fd) noexcept {
  DWORD mode = 0;
  return consoleMode(fd, mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace vorlant
