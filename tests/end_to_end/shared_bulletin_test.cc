// Two runs at once on one bulletin, as when a nightly job and a hand run
// overlap: the second must not touch a bulletin file the first is writing.

#include <gtest/gtest.h>

#include <string>

#include "tests/end_to_end/listing_pipe.h"
#include "tests/end_to_end/listing_samples.h"
#include "tests/run_program/run_program.h"
#include "tests/support/temp_directory.h"

namespace vorlant::testing {
namespace {

struct SharedCase {
  const char* name;
  std::string bulletin;  // as both runs name it
  bool secondRunRefused;
};

// The first run converts a slow listing and holds its bulletin meanwhile;
// the second converts a small one to the same bulletin.
TEST(SharedBulletinTest, SecondRunLeavesABulletinFileBeingWrittenAlone) {
  const SharedCase cases[] = {
      {"a regular file", "BULLETIN", true},
      // Writes to a device do not mix into one file: both runs may go on.
      {"a device", "/dev/null", false},
  };
  for (const SharedCase& c : cases) {
    const TempDirectory dir;
    ListingPipe slowListing(dir / "SLOW.TXT");
    Command first{.program = VORLANT_PROGRAM, .arguments = {"SLOW.TXT", c.bulletin}};
    first.workingDirectory = dir.path().string();
    PtySession firstRun(first);
    ASSERT_NO_FATAL_FAILURE(startRunWaitingForMore(firstRun, slowListing, samples::head()));

    // Longer than the first run's: left in the file, its lines would show.
    const std::string closingBlock = samples::withClosingBlock(4).substr(samples::head().size());
    writeFile(dir / "QUICK.TXT", samples::head() + samples::entries(1, 50) + closingBlock);
    Command second{.program = VORLANT_PROGRAM, .arguments = {"QUICK.TXT", c.bulletin}};
    second.workingDirectory = dir.path().string();
    const RunResult secondResult = runProgram(second);

    slowListing.write(closingBlock);
    slowListing.close();
    const RunResult firstResult = firstRun.waitForExit();

    EXPECT_EQ(firstResult.exitStatus, 0) << c.name;
    if (c.secondRunRefused) {
      EXPECT_EQ(secondResult.exitStatus, 1) << c.name;
      EXPECT_NE(secondResult.errorOutput.find("another run is writing the bulletin 'BULLETIN'"),
                std::string::npos)
          << c.name << ": " << secondResult.errorOutput;
      EXPECT_EQ(readFile(dir / c.bulletin), samples::withClosingBlockBulletin(4)) << c.name;
    } else {
      EXPECT_EQ(secondResult.exitStatus, 0) << c.name << ": " << secondResult.errorOutput;
    }
  }
}

}  // namespace
}  // namespace vorlant::testing
