#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/console_control.h"
#include "app/signal_guard.h"
#include "console/plain_console.h"
#include "conversion/conversion_run.h"
#include "system/file_descriptor.h"
#include "system/stop_request.h"
#include "tests/support/temp_directory.h"

// A stop by a console control event, made while the run waits: the event is
// delivered by calling the handler from a thread of the test, as the
// system's own thread would call it (Wine delivers no such event).
namespace vorlant {
namespace {

using testing::readFile;
using testing::TempDirectory;

constexpr const char* kEntry =
    "Board                             Node1Dunmore Bay   14.4k  24h  V.32\r\n";

// The server end of a named pipe, written by the test: a listing that
// comes slowly and never ends.
class SlowListing {
 public:
  explicit SlowListing(const std::wstring& name) {
    pipe_ = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                               65536, 65536, 0, nullptr);
  }
  SlowListing(const SlowListing&) = delete;
  SlowListing& operator=(const SlowListing&) = delete;
  ~SlowListing() { ::CloseHandle(pipe_); }
  bool made() const noexcept { return pipe_ != INVALID_HANDLE_VALUE; }
  // Waits for the run to open it, then writes `lines` entries.
  void feed(int lines) {
    ::ConnectNamedPipe(pipe_, nullptr);
    for (int i = 0; i < lines; ++i) {
      DWORD written = 0;
      ::WriteFile(pipe_, kEntry, static_cast<DWORD>(std::char_traits<char>::length(kEntry)),
                  &written, nullptr);
    }
  }

 private:
  HANDLE pipe_;
};

class ControlEventStopTest : public ::testing::TestWithParam<DWORD> {
 protected:
  void TearDown() override { withdrawStopRequest(); }
};

// The run sits in a read of a listing that never ends; the event cancels
// the read, and the run ends within the stop's grace with the lines so far
// in the bulletin and the cause on record.
TEST_P(ControlEventStopTest, EndsARunWaitingOnItsListing) {
  const DWORD event = GetParam();
  const TempDirectory directory;
  const std::string pipe =
      "\\\\.\\pipe\\vorlant-stop-test-" + std::to_string(::GetCurrentProcessId());
  SlowListing listing(std::wstring(pipe.begin(), pipe.end()));
  ASSERT_TRUE(listing.made());
  const SignalGuard guard;
  const FileDescriptor screen(::_open("NUL", _O_WRONLY | _O_BINARY));
  PlainConsole console(screen.get(), -1);
  ConversionRun run(console);

  std::thread feeder([&] { listing.feed(3); });
  std::thread controller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    handleConsoleControlEvent(event);
  });
  const auto start = std::chrono::steady_clock::now();
  const std::string bulletin = directory / "BULLETIN";
  const RunOutcome outcome = run.run(pipe + " " + bulletin);
  const auto took = std::chrono::steady_clock::now() - start;
  feeder.join();
  // The handler holds on beyond the run; a process would have ended by now.
  controller.join();

  EXPECT_EQ(outcome, RunOutcome::kFailed);
  EXPECT_LT(took, std::chrono::milliseconds(500) + kStopGrace + std::chrono::milliseconds(500));
  EXPECT_EQ(stopSignal(), static_cast<int>(event) + 1);
  // The three lines the listing gave, whole.
  const std::string written = readFile(bulletin);
  std::size_t lines = 0;
  for (std::size_t end = written.find("\r\n"); end != std::string::npos;
       end = written.find("\r\n", end + 2)) {
    ++lines;
  }
  EXPECT_EQ(lines, 3u) << written;
  EXPECT_TRUE(written.ends_with("\r\n")) << written;
  const std::vector<std::string> diagnostics = run.takeDiagnostics();
  ASSERT_FALSE(diagnostics.empty());
  EXPECT_EQ(diagnostics.back().rfind("stopped by ", 0), 0u) << diagnostics.back();
}

// The run sits in a write to a bulletin that nobody reads (a pipe): the
// event cancels the write, and what is left of the bulletin is tried only
// until the stop's deadline.
TEST(ControlEventStopWriteTest, EndsARunWaitingOnItsBulletin) {
  const TempDirectory directory;
  std::string listing;
  while (listing.size() < 4 * 1024 * 1024) listing += kEntry;
  testing::writeFile(directory / "QUERNAL.TXT", listing);
  const std::string pipe =
      "\\\\.\\pipe\\vorlant-stuck-bulletin-" + std::to_string(::GetCurrentProcessId());
  const HANDLE never = ::CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_INBOUND,
                                          PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(never, INVALID_HANDLE_VALUE);
  const SignalGuard guard;
  const FileDescriptor screen(::_open("NUL", _O_WRONLY | _O_BINARY));
  PlainConsole console(screen.get(), -1);
  ConversionRun run(console);
  std::thread controller([&] {
    ::ConnectNamedPipe(never, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    handleConsoleControlEvent(CTRL_BREAK_EVENT);
  });
  const auto start = std::chrono::steady_clock::now();
  const RunOutcome outcome = run.run((directory / "QUERNAL.TXT") + " " + pipe);
  const auto took = std::chrono::steady_clock::now() - start;
  controller.join();
  ::CloseHandle(never);
  withdrawStopRequest();

  EXPECT_EQ(outcome, RunOutcome::kFailed);
  EXPECT_LT(took, std::chrono::milliseconds(500) + kStopGrace + std::chrono::milliseconds(500));
}

INSTANTIATE_TEST_SUITE_P(Events, ControlEventStopTest,
                         ::testing::Values(CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT,
                                           CTRL_SHUTDOWN_EVENT),
                         [](const ::testing::TestParamInfo<DWORD>& info) {
                           switch (info.param) {
                             case CTRL_BREAK_EVENT:
                               return std::string("Break");
                             case CTRL_CLOSE_EVENT:
                               return std::string("Close");
                             case CTRL_LOGOFF_EVENT:
                               return std::string("Logoff");
                             default:
                               return std::string("Shutdown");
                           }
                         });

}  // namespace
}  // namespace vorlant
