#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "conversion/conversion_run.h"
#include "conversion/conversion_run_test_fixture.h"
#include "system/stop_request.h"
#include "tests/support/ignore_sigpipe.h"

// The run's failures to write its bulletin out, brought about by a full
// device and a FIFO whose reader goes away.
namespace vorlant {
namespace {

using namespace conversion_run_testing;
using testing::TempDirectory;

// A bulletin on a full device: its lines are only written out when it is
// closed, which fails twice (at the end of the listing and again in the
// usage exit); the second failure is reported.
TEST(ConversionRunCloseFailureTest, ReportsDiskFullAndAsksForAKey) {
  const TempDirectory dir;
  testing::writeFile(dir / "LIST", "=====\r\n");
  RecordingConsole console;
  ConversionRun run(console);

  EXPECT_EQ(run.run(inDirectory("@/LIST /dev/full", dir)), RunOutcome::kFailed);
  EXPECT_EQ(console.calls, banner() + passes(1) + usage() + closeFailure("Disk full", true));
}

TEST(ConversionRunCloseFailureTest, ReportsTheSystemsMessageForOtherErrors) {
  const TempDirectory dir;
  testing::writeFile(dir / "LIST", "=====\r\n");
  const std::string fifo = dir / "BULL";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_NE(reader, -1);
  // The bulletin's reader goes away once it is open, before anything is
  // written to it.
  RecordingConsole console;
  console.onLine = [&reader](std::string_view text) {
    if (text == "|" && reader != -1) ::close(std::exchange(reader, -1));
  };
  const testing::IgnoreSigpipe ignoreSigpipe;
  ConversionRun run(console);
  const RunOutcome outcome = run.run(inDirectory("@/LIST @/BULL", dir));

  EXPECT_EQ(outcome, RunOutcome::kFailed);
  const std::string brokenPipe = std::generic_category().message(EPIPE);
  EXPECT_EQ(console.calls, banner() + passes(1) + usage() + closeFailure(brokenPipe, true));
}

// A stop that ends the run before a close failure: the failure is reported,
// but the program does not wait for a key.
TEST(ConversionRunStopTest, ReportsACloseFailureWithoutWaitingForAKey) {
  struct WithdrawnAfterwards {
    ~WithdrawnAfterwards() { withdrawStopRequest(); }
  } withdrawn;
  const TempDirectory dir;
  testing::writeFile(dir / "LIST", "-1\r\n-2\r\n-3\r\n");
  RecordingConsole console;
  console.onLine = [](std::string_view text) {
    if (text == "/") requestStop(SIGTERM);
  };
  ConversionRun run(console);

  EXPECT_EQ(run.run(inDirectory("@/LIST /dev/full", dir)), RunOutcome::kFailed);
  EXPECT_EQ(console.calls, banner() + passes(2) + usage() + closeFailure("Disk full", false));
}

}  // namespace
}  // namespace vorlant
