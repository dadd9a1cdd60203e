/*
 * Switches console modes on construction and restores them on destruction. Each Mode keeps the
 * handle, the old bits and whether the change succeeded, so a failed change is not undone.
 */
#include <io.h>
#include <windows.h>

#include "console/console_mode_guard.h"

namespace vorlant {

ConsoleModeGuard::Mode ConsoleModeGuard::change(int fd, unsigned long on,
                                                unsigned long off) noexcept {
  Mode mode;
  mode.handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  DWORD saved = 0;
  // A file or pipe fails GetConsoleMode, and changed stays false.
  if (mode.handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(mode.handle, &saved)) return mode;
  mode.saved = saved;
  mode.changed = ::SetConsoleMode(mode.handle, (saved | on) & ~off);
  return mode;
}

void ConsoleModeGuard::putBack(const Mode& mode) noexcept {
  if (mode.changed) ::SetConsoleMode(mode.handle, mode.saved);
}

ConsoleModeGuard::ConsoleModeGuard(int inputFd, int outputFd) noexcept
    : input_(change(inputFd, 0, ENABLE_ECHO_INPUT)),
      output_(change(outputFd, ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0)) {
  // Only where there is a console: without one there is no code page to set.
  const UINT codePage = ::GetConsoleOutputCP();
  if (codePage != 0 && codePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
    // Stays 0 when the code page was already UTF-8 or could not be set, which tells the destructor
    // to leave it alone.
    savedCodePage_ = codePage;
  }
}

ConsoleModeGuard::~ConsoleModeGuard() {
  if (savedCodePage_ != 0) ::SetConsoleOutputCP(savedCodePage_);
  putBack(output_);
  putBack(input_);
}

}  // namespace vorlant
