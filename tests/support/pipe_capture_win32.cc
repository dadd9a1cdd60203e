#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "system/system_error.h"
#include "system/windows_error.h"
#include "tests/support/pipe_capture.h"

// An anonymous pipe behind two C runtime descriptors, as the program's
// standard output is when it is piped. Windows pipes have no non-blocking
// reads: take() asks how much is waiting and reads just that.
namespace vorlant::testing {
namespace {

// Large enough that no test's output fills it before the test reads.
constexpr unsigned kPipeSize = 1u << 22;

}  // namespace

PipeCapture::PipeCapture() {
  int fds[2];
  if (::_pipe(fds, kPipeSize, _O_BINARY | _O_NOINHERIT) != 0) throwSystemError("_pipe");
  read_ = fds[0];
  write_ = fds[1];
}

PipeCapture::~PipeCapture() {
  closeReadEnd();
  ::_close(write_);
}

std::string PipeCapture::take() {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(read_));
  std::string bytes;
  for (;;) {
    DWORD waiting = 0;
    if (!::PeekNamedPipe(handle, nullptr, 0, nullptr, &waiting, nullptr)) {
      throwLastWindowsError("PeekNamedPipe");
    }
    if (waiting == 0) return bytes;
    const std::size_t had = bytes.size();
    bytes.resize(had + waiting);
    DWORD got = 0;
    if (!::ReadFile(handle, bytes.data() + had, waiting, &got, nullptr)) {
      throwLastWindowsError("ReadFile");
    }
    bytes.resize(had + got);
  }
}

void PipeCapture::closeReadEnd() noexcept {
  if (read_ != -1) ::_close(read_);
  read_ = -1;
}

}  // namespace vorlant::testing
