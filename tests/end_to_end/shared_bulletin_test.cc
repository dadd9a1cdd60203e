// Two runs at once on one bulletin, as when a nightly job and a hand run
// overlap: the second must not touch a bulletin file the first is writing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "system/file_descriptor.h"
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
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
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

// Another program that writes the bulletin and locks it, by either of the
// system's two conventions, keeps the run off it: flock(2), or a record lock
// of lockf(3) or fcntl(2) (here held by this test process).
TEST(SharedBulletinTest, BulletinLockedByAnotherProgramIsLeftAlone) {
  struct LockCase {
    const char* name;
    bool (*lock)(int fd);
  };
  const LockCase cases[] = {
      {"flock", [](int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }},
      {"lockf", [](int fd) { return ::lockf(fd, F_TLOCK, 0) == 0; }},
  };
  for (const LockCase& c : cases) {
    const TempDirectory dir;
    writeFile(dir / "QUERNAL.TXT", samples::withClosingBlock(4));
    writeFile(dir / "BULLETIN", "being written\r\n");
    const FileDescriptor other(::open((dir / "BULLETIN").c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(c.lock(other.get())) << c.name;
    Command command{.program = VORLANT_PROGRAM, .arguments = {"QUERNAL.TXT", "BULLETIN"}};
    command.workingDirectory = dir.path().string();

    const RunResult result = runProgram(command);

    EXPECT_EQ(result.exitStatus, 1) << c.name;
    EXPECT_EQ(result.errorOutput, "vorlant: another run is writing the bulletin 'BULLETIN'\n")
        << c.name;
    EXPECT_EQ(readFile(dir / "BULLETIN"), "being written\r\n") << c.name;
  }
}

}  // namespace
}  // namespace vorlant::testing
