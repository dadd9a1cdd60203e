#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "conversion/conversion_run.h"
#include "conversion/conversion_run_test_fixture.h"

// The run's failure to write its bulletin out, brought about by a named pipe
// whose reader goes away.
namespace vorlant {
namespace {

using namespace conversion_run_testing;
using testing::TempDirectory;

TEST(ConversionRunCloseFailureTest, ReportsTheSystemsMessageForOtherErrors) {
  const TempDirectory dir;
  testing::writeFile(dir / "LIST", "=====\r\n");
  const std::string pipeName =
      R"(\\.\pipe\vorlant-conversion-run-test-)" + std::to_string(::GetCurrentProcessId());
  HANDLE reader = ::CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_INBOUND,
                                     PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 65536, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // The bulletin's reader goes away once it is open, before anything is
  // written to it.
  RecordingConsole console;
  console.onLine = [&reader](std::string_view text) {
    if (text == "|" && reader != INVALID_HANDLE_VALUE) {
      ::CloseHandle(std::exchange(reader, INVALID_HANDLE_VALUE));
    }
  };
  ConversionRun run(console);
  const RunOutcome outcome = run.run(inDirectory("@/LIST " + pipeName, dir));
  if (reader != INVALID_HANDLE_VALUE) ::CloseHandle(reader);

  EXPECT_EQ(outcome, RunOutcome::kFailed);
  const std::string brokenPipe = std::generic_category().message(EPIPE);
  EXPECT_EQ(console.calls, banner() + passes(1) + usage() + closeFailure(brokenPipe, true));
}

}  // namespace
}  // namespace vorlant
