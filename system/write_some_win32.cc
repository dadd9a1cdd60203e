#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "system/stop_request.h"
#include "system/system_error.h"
#include "system/windows_error.h"
#include "system/write_some.h"

namespace vorlant {
namespace {

// How long a write that a full pipe refused waits before it is tried again,
// once a stop is requested.
constexpr DWORD kRetryMilliseconds = 10;

// Windows has no poll() for a pipe's room, and a write blocked on a full
// pipe cannot be cancelled everywhere. Once a stop is requested, a pipe is
// switched to non-blocking writes, which take what fits and return, so that
// a reader that takes nothing keeps the program only until the deadline.
// Files and consoles take their writes as they come.
void stopWaitingOnPipe(HANDLE handle) {
  if (::GetFileType(handle) != FILE_TYPE_PIPE) return;
  DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  ::SetNamedPipeHandleState(handle, &mode, nullptr, nullptr);
}

DWORD writeOnce(HANDLE handle, std::string_view bytes) {
  const auto length = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
  DWORD written = 0;
  if (::WriteFile(handle, bytes.data(), length, &written, nullptr)) return written;
  // Cancelled for a stop, which the caller sees next.
  if (::GetLastError() == ERROR_OPERATION_ABORTED) return 0;
  throwLastWindowsError("write");
}

}  // namespace

std::size_t writeSome(int fd, std::string_view bytes) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) throwSystemError(EBADF, "write");
  if (!stopRequested()) {
    const DWORD written = writeOnce(handle, bytes);
    if (written > 0 || stopRequested()) return written;
    throwSystemError(EIO, "write");
  }
  stopWaitingOnPipe(handle);
  for (;;) {
    const DWORD written = writeOnce(handle, bytes);
    if (written > 0) return written;
    if (std::chrono::steady_clock::now() >= stopDeadline()) throwIfStopRequested();
    ::Sleep(kRetryMilliseconds);
  }
}

}  // namespace vorlant
