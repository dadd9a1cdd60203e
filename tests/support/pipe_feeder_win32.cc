#include <windows.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <system_error>

#include "system/windows_error.h"
#include "tests/support/pipe_feeder.h"

namespace vorlant::testing {
namespace {

std::atomic<unsigned> pipesMade{0};

}  // namespace

// A named pipe, as a Windows program gets a listing by name; the reader's
// open is its connection.
PipeFeeder::PipeFeeder(std::string bytes, unsigned seed)
    : name_("\\\\.\\pipe\\vorlant-feeder-" + std::to_string(::GetCurrentProcessId()) + "-" +
            std::to_string(pipesMade++)) {
  const HANDLE pipe = ::CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_OUTBOUND,
                                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) throwLastWindowsError("CreateNamedPipe");
  // The writer closes the pipe when it is done.
  writer_ = std::thread([pipe, bytes = std::move(bytes), seed] {
    if (!::ConnectNamedPipe(pipe, nullptr) && ::GetLastError() != ERROR_PIPE_CONNECTED) {
      ::CloseHandle(pipe);
      return;
    }
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> chunk(1, 5000);
    for (std::size_t at = 0; at < bytes.size();) {
      const auto size = static_cast<DWORD>(std::min(chunk(random), bytes.size() - at));
      DWORD written = 0;
      if (!::WriteFile(pipe, bytes.data() + at, size, &written, nullptr)) break;
      at += written;
    }
    // Closing the pipe ends the data, once the reader has taken it all.
    ::FlushFileBuffers(pipe);
    ::CloseHandle(pipe);
  });
}

PipeFeeder::~PipeFeeder() {
  // A reader that never came would leave the writer waiting for it.
  const HANDLE late =
      ::CreateFileA(name_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (late != INVALID_HANDLE_VALUE) ::CloseHandle(late);
  writer_.join();
}

std::string PipeFeeder::readingEndName() const { return name_; }

}  // namespace vorlant::testing
