// Runs the built program while something around it fails: the disk fills up,
// a file-size limit is reached, the listing cannot be read or is no file at
// all, the bulletin cannot be created, the screen's output is closed or its
// reader goes away, a line is too long. Whatever fails, the program must end
// by itself with exit status 1 and its usage text, say on standard error what
// failed, leave the listing as it was, and keep in the bulletin exactly the
// start of what a good run writes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "system/file_descriptor.h"
#include "tests/conversion_model/expected_output.h"
#include "tests/end_to_end/listing_samples.h"
#include "tests/run_program/run_program.h"
#include "tests/support/temp_directory.h"

namespace vorlant::testing {
namespace {

namespace fs = std::filesystem;

const std::string kListingName = "QUERNAL.TXT";
const std::string kBulletinName = "BULLETIN";

std::string head() { return "=====\r\nHARBOUR BOARDS\r\n\r\n"; }

using samples::entries;

std::string closingBlock() { return "*** End of list ***\r\nline 1\r\nline 2\r\n\r\nline 4\r\n"; }

// Long enough that the bulletin (about 850 KB) is written out block after
// block during the run, and the screen's text fills its buffer many times
// over, so that faults strike in the middle of a run, not only at its end.
const std::string& longListing() {
  static const std::string listing = head() + entries(1, 8000) + closingBlock();
  return listing;
}

constexpr int kEntriesBeforeTheHugeLine = 100;
std::string linesBeforeTheHugeLine() { return head() + entries(1, kEntriesBeforeTheHugeLine); }

const std::string& listingWithAHugeLine() {
  static const std::string listing = linesBeforeTheHugeLine() + std::string(40000, 'x') + "\r\n" +
                                     entries(1000, 100) + closingBlock();
  return listing;
}

// The bulletin a run over `listing` writes when nothing goes wrong.
const std::string& goodBulletinOf(const std::string& listing) {
  static std::map<std::string, std::string> bulletins;
  if (const auto known = bulletins.find(listing); known != bulletins.end()) return known->second;
  const TempDirectory dir;
  writeFile(dir / kListingName, listing);
  Command command{.program = VORLANT_PROGRAM, .arguments = {kListingName, kBulletinName}};
  command.workingDirectory = dir.path().string();
  const RunResult result = runProgram(command);
  EXPECT_EQ(result.exitStatus, 0) << "the good run itself failed";
  return bulletins[listing] = readFile(dir / kBulletinName);
}

// The screen's passes in `output` between the banner and the ending; -1 when
// the output is not banner, whole passes and that ending.
int passesBetween(const std::string& output, const std::string& ending) {
  const std::string banner = plain::banner();
  const std::size_t onePass = plain::passes(1).size();
  if (output.size() < banner.size() + ending.size()) return -1;
  const std::size_t middle = output.size() - banner.size() - ending.size();
  const int count = static_cast<int>(middle / onePass);
  return output == banner + plain::passes(count) + ending ? count : -1;
}

int lineCount(std::string_view bulletin) {
  int lines = 0;
  for (std::size_t at = bulletin.find("\r\n"); at != std::string_view::npos;
       at = bulletin.find("\r\n", at + 2)) {
    ++lines;
  }
  return lines;
}

enum class Listing {
  kLong,
  kWithAHugeLine,
  kFolder,
  kUnreadableDevice,  // opens, but its first read fails
};

enum class Bulletin { kNew, kFullDevice, kInAMissingFolder, kExistingFolder };

enum class Screen { kCaptured, kClosed, kReaderGoneAfterTenBytes, kFullDevice };

// What the bulletin must hold afterwards.
enum class Kept {
  kNotCreated,
  kFolderAsItWas,
  kNothing,
  kOnTheDevice,        // went to a device, nothing to read back
  kBytesUpToTheLimit,  // exactly the good run's first fileSizeLimit bytes
  kWholeLines,         // the good run's first lines, any number of them
  kLinesBeforeTheFault,
};

struct FaultCase {
  std::string name;
  Listing listing = Listing::kLong;
  Bulletin bulletin = Bulletin::kNew;
  Screen screen = Screen::kCaptured;
  std::optional<rlim_t> fileSizeLimit{};
  // Reads of the listing fail once this many of its bytes have been read.
  std::optional<std::size_t> readFailsAfter{};
  Kept kept = Kept::kWholeLines;
  // Progress passes on the screen, when the fault decides them.
  std::optional<int> passes{};
  // Closing the bulletin failed in the end, and the screen says so.
  bool diskFullReported = false;
  // Standard error: the one line that tells what failed.
  std::string errorLine{};
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

const std::string& listingBytes(Listing listing) {
  static const std::string none;
  switch (listing) {
    case Listing::kLong:
      return longListing();
    case Listing::kWithAHugeLine:
      return listingWithAHugeLine();
    case Listing::kFolder:
    case Listing::kUnreadableDevice:
      break;
  }
  return none;
}

// The part of the listing a run gets through before the fault stops it: the
// lines that end before the huge line, or before the bytes that fail to read.
std::string listingBeforeTheFault(const FaultCase& c) {
  if (c.listing == Listing::kWithAHugeLine) return linesBeforeTheHugeLine();
  const std::string& listing = listingBytes(c.listing);
  const std::size_t lastLineEnd = listing.rfind("\r\n", *c.readFailsAfter - 2);
  return listing.substr(0, lastLineEnd + 2);
}

std::string prepareListing(const FaultCase& c, const TempDirectory& dir) {
  switch (c.listing) {
    case Listing::kLong:
    case Listing::kWithAHugeLine:
      writeFile(dir / kListingName, listingBytes(c.listing));
      return kListingName;
    case Listing::kFolder:
      fs::create_directory(dir / kListingName);
      return kListingName;
    case Listing::kUnreadableDevice:
      // Reading a process's memory at address 0, which nothing maps, fails
      // with EIO; opening it succeeds.
      return "/proc/self/mem";
  }
  return {};
}

std::string prepareBulletin(const FaultCase& c, const TempDirectory& dir) {
  switch (c.bulletin) {
    case Bulletin::kNew:
      return kBulletinName;
    case Bulletin::kFullDevice:
      return "/dev/full";
    case Bulletin::kInAMissingFolder:
      return "NOFOLDER/" + kBulletinName;
    case Bulletin::kExistingFolder:
      fs::create_directory(dir / kBulletinName);
      return kBulletinName;
  }
  return {};
}

StandardOutput screenFor(Screen screen) {
  switch (screen) {
    case Screen::kCaptured:
      break;
    case Screen::kClosed:
      return StandardOutput::closed();
    case Screen::kReaderGoneAfterTenBytes:
      return StandardOutput::pipeClosedAfter(10);
    case Screen::kFullDevice:
      return StandardOutput::file("/dev/full");
  }
  return StandardOutput::capture();
}

void expectScreen(const FaultCase& c, const std::string& output) {
  switch (c.screen) {
    case Screen::kCaptured: {
      const std::string ending = plain::usage() + (c.diskFullReported ? "Disk full\r\n" : "");
      const int passes = passesBetween(output, ending);
      EXPECT_NE(passes, -1) << "not the banner, whole passes and the usage text:\n" << output;
      if (c.passes) {
        EXPECT_EQ(passes, *c.passes);
      }
      break;
    }
    case Screen::kClosed:
    case Screen::kFullDevice:
      EXPECT_EQ(output, "");
      break;
    case Screen::kReaderGoneAfterTenBytes:
      EXPECT_EQ(output, plain::banner().substr(0, 10));
      break;
  }
}

void expectListingAsItWas(const FaultCase& c, const TempDirectory& dir) {
  switch (c.listing) {
    case Listing::kLong:
    case Listing::kWithAHugeLine:
      EXPECT_EQ(readFile(dir / kListingName), listingBytes(c.listing));
      break;
    case Listing::kFolder:
      EXPECT_TRUE(fs::is_directory(dir / kListingName));
      EXPECT_TRUE(fs::is_empty(dir / kListingName));
      break;
    case Listing::kUnreadableDevice:
      break;
  }
}

void expectBulletin(const FaultCase& c, const TempDirectory& dir) {
  const std::string path = dir / kBulletinName;
  const std::string& good = goodBulletinOf(longListing());
  switch (c.kept) {
    case Kept::kNotCreated:
      EXPECT_FALSE(fs::exists(path));
      EXPECT_FALSE(fs::exists(dir / "NOFOLDER"));
      break;
    case Kept::kFolderAsItWas:
      EXPECT_TRUE(fs::is_directory(path));
      EXPECT_TRUE(fs::is_empty(path));
      break;
    case Kept::kNothing:
      EXPECT_EQ(readFile(path), "");
      break;
    case Kept::kOnTheDevice:
      EXPECT_FALSE(fs::exists(path));
      break;
    case Kept::kBytesUpToTheLimit:
      EXPECT_EQ(readFile(path), good.substr(0, *c.fileSizeLimit));
      break;
    case Kept::kWholeLines: {
      const std::string kept = readFile(path);
      EXPECT_TRUE(good.starts_with(kept)) << "not the start of the good bulletin";
      EXPECT_TRUE(kept.empty() || kept.ends_with("\r\n")) << "a line was cut";
      break;
    }
    case Kept::kLinesBeforeTheFault: {
      const std::string kept = readFile(path);
      EXPECT_EQ(kept, goodBulletinOf(listingBeforeTheFault(c)));
      break;
    }
  }
}

class FaultInjectionTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultInjectionTest, FailsCleanlyKeepingWhatWasWritten) {
  FaultCase c = GetParam();
  const TempDirectory dir;
  Command command{.program = VORLANT_PROGRAM,
                  .arguments = {prepareListing(c, dir), prepareBulletin(c, dir)}};
  command.workingDirectory = dir.path().string();
  command.fileSizeLimit = c.fileSizeLimit;
  if (c.readFailsAfter) {
    command.addEnvironment = {{"LD_PRELOAD", READ_FAULT_LIBRARY},
                              {"READ_FAULT_FILE", dir / kListingName},
                              {"READ_FAULT_AFTER_BYTES", std::to_string(*c.readFailsAfter)}};
  }
  if (c.kept == Kept::kLinesBeforeTheFault) {
    // The fault stops the run after the lines before it, in the pass that
    // reads the next one.
    c.passes = lineCount(goodBulletinOf(listingBeforeTheFault(c))) + 1;
  }

  const RunResult result = runProgram(command, StandardInput::devNull(), screenFor(c.screen));

  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.terminatingSignal, std::nullopt);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.errorOutput, c.errorLine + "\n");
  expectScreen(c, result.output);
  expectListingAsItWas(c, dir);
  expectBulletin(c, dir);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultInjectionTest,
    ::testing::Values(
        // The disk.
        FaultCase{
            .name = "BulletinOnAFullDevice",
            .bulletin = Bulletin::kFullDevice,
            .kept = Kept::kOnTheDevice,
            .diskFullReported = true,
            .errorLine = "vorlant: cannot write bulletin '/dev/full': No space left on device"},
        FaultCase{.name = "FileSizeLimitWithinTheFirstBlock",
                  .fileSizeLimit = 1000,
                  .kept = Kept::kBytesUpToTheLimit,
                  .diskFullReported = true,
                  .errorLine = "vorlant: cannot write bulletin 'BULLETIN': File too large"},
        FaultCase{.name = "FileSizeLimitOfExactly128KiB",
                  .fileSizeLimit = 128 * 1024,
                  .kept = Kept::kBytesUpToTheLimit,
                  .diskFullReported = true,
                  .errorLine = "vorlant: cannot write bulletin 'BULLETIN': File too large"},
        FaultCase{.name = "FileSizeLimitAfterSeveralBlocks",
                  .fileSizeLimit = 500000,
                  .kept = Kept::kBytesUpToTheLimit,
                  .diskFullReported = true,
                  .errorLine = "vorlant: cannot write bulletin 'BULLETIN': File too large"},
        // The listing.
        FaultCase{.name = "ListingIsAFolder",
                  .listing = Listing::kFolder,
                  .kept = Kept::kNotCreated,
                  .passes = 0,
                  .errorLine = "vorlant: cannot open listing 'QUERNAL.TXT': Is a directory"},
        FaultCase{.name = "ListingCannotBeRead",
                  .listing = Listing::kUnreadableDevice,
                  .kept = Kept::kNothing,
                  .passes = 1,
                  .errorLine = "vorlant: cannot read line 1 of listing '/proc/self/mem': "
                               "Input/output error"},
        FaultCase{.name = "ReadFailsWithinTheFirstBlock",
                  .readFailsAfter = 1001,
                  .kept = Kept::kLinesBeforeTheFault,
                  // Three lines of head, then 78-byte entries: line 16 holds byte 1001.
                  .errorLine = "vorlant: cannot read line 16 of listing 'QUERNAL.TXT': "
                               "Input/output error"},
        FaultCase{.name = "ReadFailsAfterAFullBlock",
                  .readFailsAfter = 300001,
                  .kept = Kept::kLinesBeforeTheFault,
                  .errorLine = "vorlant: cannot read line 3849 of listing 'QUERNAL.TXT': "
                               "Input/output error"},
        FaultCase{.name = "HugeLineInTheMiddle",
                  .listing = Listing::kWithAHugeLine,
                  .kept = Kept::kLinesBeforeTheFault,
                  .errorLine = "vorlant: line 104 of 'QUERNAL.TXT' is longer than 32767 bytes"},
        // The bulletin's name.
        FaultCase{.name = "BulletinInAMissingFolder",
                  .bulletin = Bulletin::kInAMissingFolder,
                  .kept = Kept::kNotCreated,
                  .passes = 0,
                  .errorLine = "vorlant: cannot create bulletin 'NOFOLDER/BULLETIN': "
                               "No such file or directory"},
        FaultCase{.name = "BulletinIsAFolder",
                  .bulletin = Bulletin::kExistingFolder,
                  .kept = Kept::kFolderAsItWas,
                  .passes = 0,
                  .errorLine = "vorlant: cannot create bulletin 'BULLETIN': Is a directory"},
        // The screen.
        FaultCase{.name = "ScreenOutputClosed",
                  .screen = Screen::kClosed,
                  .errorLine = "vorlant: cannot write standard output: Bad file descriptor"},
        FaultCase{.name = "ScreenReaderGoneAfterTenBytes",
                  .screen = Screen::kReaderGoneAfterTenBytes,
                  .errorLine = "vorlant: cannot write standard output: Broken pipe"},
        FaultCase{.name = "ScreenOnAFullDevice",
                  .screen = Screen::kFullDevice,
                  .errorLine = "vorlant: cannot write standard output: No space left on device"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// Under a small address space, allocations fail wherever the limit happens to
// fall: building the screen's buffer, the run, the reader's block, the
// bulletin's buffer, a diagnostic. Limits from one too small for the system
// to load the program at all up to one a run completes in: every run must end
// by itself, completing or failing with exit status 1 and saying why on
// standard error, never by an abort.
TEST(AddressSpaceLimitTest, RunningOutOfMemoryIsAFailureLikeAnyOther) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer needs more address space than any limit here leaves";
#endif
#endif
  constexpr rlim_t kStep = 4 * 1024;
  const TempDirectory dir;
  writeFile(dir / kListingName, longListing());
  int failuresInTheProgram = 0;
  bool completed = false;
  for (rlim_t limit = 2 * 1024 * 1024; limit <= 256 * 1024 * 1024 && !completed; limit += kStep) {
    Command command{.program = VORLANT_PROGRAM, .arguments = {kListingName, kBulletinName}};
    command.workingDirectory = dir.path().string();
    command.addressSpaceLimit = limit;

    const RunResult result = runProgram(command);

    const std::string limitText = std::to_string(limit / 1024) + " KiB";
    EXPECT_FALSE(result.timedOut) << limitText;
    ASSERT_EQ(result.terminatingSignal, std::nullopt) << limitText << ": " << result.errorOutput;
    // The system could not load the program: it never ran.
    if (result.exitStatus == 127 && !result.errorOutput.starts_with("vorlant: ")) continue;
    ASSERT_TRUE(result.exitStatus == 0 || result.exitStatus == 1) << limitText;
    if (result.exitStatus == 1) {
      ++failuresInTheProgram;
      EXPECT_TRUE(result.errorOutput.starts_with("vorlant: ")) << limitText;
      EXPECT_NE(result.errorOutput.find("out of memory"), std::string::npos) << limitText;
    } else {
      completed = true;
      EXPECT_EQ(readFile(dir / kBulletinName), goodBulletinOf(longListing())) << limitText;
    }
  }
  EXPECT_TRUE(completed);
  EXPECT_GT(failuresInTheProgram, 0) << "no limit made the program itself run out of memory";
  RecordProperty("failuresInTheProgram", failuresInTheProgram);
}

// Runs the program with call_probe.cc preloaded, set up by `probe`.
RunResult runProbed(const TempDirectory& dir, const std::string& bulletin,
                    std::vector<std::pair<std::string, std::string>> probe) {
  Command command{.program = VORLANT_PROGRAM, .arguments = {kListingName, bulletin}};
  command.workingDirectory = dir.path().string();
  command.addEnvironment = std::move(probe);
  command.addEnvironment.emplace_back("LD_PRELOAD", CALL_PROBE_LIBRARY);
  return runProgram(command);
}

// The "device inode" lines of the directories the program read, one per read.
std::vector<std::string> directoriesRead(const std::string& log) {
  std::vector<std::string> reads;
  if (!fs::exists(log)) return reads;
  const std::string text = readFile(log);
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    reads.push_back(text.substr(at, end - at));
  }
  return reads;
}

// A stop that comes just before the bulletin is created leaves a bulletin of
// that name as it was: the run ends before emptying it.
TEST(StopBeforeCreatingTest, KeepsTheOldBulletin) {
  const TempDirectory dir;
  writeFile(dir / kListingName, longListing());
  writeFile(dir / kBulletinName, "yesterday's bulletin\r\n");

  const RunResult result =
      runProbed(dir, kBulletinName, {{"PROBE_STOP_BEFORE_CREATING", kBulletinName}});

  EXPECT_EQ(result.terminatingSignal, SIGTERM);
  EXPECT_EQ(readFile(dir / kBulletinName), "yesterday's bulletin\r\n");
}

// A stop that comes just before the program sleeps in a call (opening a FIFO
// that no one writes, reading one that gives nothing yet) is still seen,
// even where the system refuses the program a timer of its own
// (RLIMIT_SIGPENDING of 0): the run ends by the signal instead of sleeping
// on.
TEST(StopBeforeSleepingTest, IsSeenWhenTheTimerIsRefused) {
  for (const bool whileReading : {false, true}) {
    const TempDirectory dir;
    const std::string fifo = dir / kListingName;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Held open for writing while reading, so that the read waits for more.
    FileDescriptor writer;
    if (whileReading) writer = FileDescriptor(::open(fifo.c_str(), O_RDWR | O_CLOEXEC));
    Command command{.program = VORLANT_PROGRAM, .arguments = {kListingName, kBulletinName}};
    command.workingDirectory = dir.path().string();
    command.timeout = std::chrono::seconds(10);
    command.pendingSignalLimit = 0;
    command.addEnvironment = {{"LD_PRELOAD", CALL_PROBE_LIBRARY}};
    if (whileReading) {
      command.addEnvironment.emplace_back("PROBE_STOP_BEFORE_READING", fs::canonical(fifo));
    } else {
      command.addEnvironment.emplace_back("PROBE_STOP_BEFORE_OPENING", kListingName);
    }

    const RunResult result = runProgram(command);

    EXPECT_FALSE(result.timedOut) << (whileReading ? "reading" : "opening");
    EXPECT_EQ(result.terminatingSignal, SIGTERM) << (whileReading ? "reading" : "opening");
    EXPECT_EQ(result.errorOutput, "vorlant: stopped by SIGTERM\n");
  }
}

// A name that comes back to one folder again and again, mis-cased each time,
// has that folder read once, not once per component.
TEST(NameResolutionTest, ReadsEachFolderOnce) {
  const TempDirectory dir;
  writeFile(dir / kListingName, longListing());
  for (int i = 0; i < 500; ++i) writeFile(dir / ("entry" + std::to_string(i)), "");
  fs::create_directory(dir / "sub");
  std::string bulletin;
  for (int i = 0; i < 200; ++i) bulletin += "SUB/../";
  bulletin += "sub/" + kBulletinName;

  const RunResult result = runProbed(dir, bulletin, {{"PROBE_OPENDIR_LOG", dir / "opendir.log"}});

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(readFile(dir / ("sub/" + kBulletinName)), goodBulletinOf(longListing()));
  std::vector<std::string> reads = directoriesRead(dir / "opendir.log");
  // The test's folder, for "SUB"; "sub", for the bulletin that is not there.
  EXPECT_EQ(reads.size(), 2u);
  std::sort(reads.begin(), reads.end());
  EXPECT_EQ(std::adjacent_find(reads.begin(), reads.end()), reads.end()) << "a folder read twice";
}

// A stop while one folder of a name is read ends the run before the next
// folder is: neither read nor created.
TEST(NameResolutionTest, StopsBetweenFolders) {
  const TempDirectory dir;
  writeFile(dir / kListingName, longListing());
  fs::create_directories(dir / "one/two/three");

  const RunResult result =
      runProbed(dir, "ONE/TWO/THREE/" + kBulletinName,
                {{"PROBE_OPENDIR_LOG", dir / "opendir.log"}, {"PROBE_STOP_AT_OPENDIR", "1"}});

  EXPECT_EQ(result.terminatingSignal, SIGTERM);
  EXPECT_EQ(directoriesRead(dir / "opendir.log").size(), 1u);
  EXPECT_FALSE(fs::exists(dir / ("one/two/three/" + kBulletinName)));
}

// The boundary the huge line crosses: a line of exactly 32,767 bytes is an
// entry like any other.
TEST(LongLineTest, TheLongestAllowedLineIsConverted) {
  const std::string longest(32767, 'x');
  const std::string listing = linesBeforeTheHugeLine() + longest + "\r\n" + closingBlock();
  const TempDirectory dir;
  writeFile(dir / kListingName, listing);
  Command command{.program = VORLANT_PROGRAM, .arguments = {kListingName, kBulletinName}};
  command.workingDirectory = dir.path().string();

  const RunResult result = runProgram(command);

  EXPECT_EQ(result.exitStatus, 0);
  const std::string entry = "@X0F" + longest.substr(0, 34) + "@X0B" + longest.substr(0, 5) +
                            "@X09" + longest.substr(0, 14) + "@X0E" + longest.substr(0, 7) +
                            "@X0D" + longest.substr(0, 5) + "@X0C" + longest.substr(65);
  const std::string& before = goodBulletinOf(linesBeforeTheHugeLine());
  const std::string closing =
      "@X0B*** End of list ***\r\n@X0Bline 1\r\n@X0Bline 2\r\n@X0B\r\n"
      "@X0Bline 4\r\n";
  EXPECT_EQ(readFile(dir / kBulletinName), before + entry + "\r\n" + closing);
}

// Every byte of a 5 GiB sparse listing is NUL, and NULs never reach a line:
// it reads as one empty line, in memory that does not grow with the file.
TEST(HugeListingTest, FiveGibibytesOfNulReadAsOneEmptyLine) {
  constexpr std::uintmax_t kSize = 5ull << 30;
  constexpr long kMemoryBoundKilobytes = 64 * 1024;
  const TempDirectory dir;
  writeFile(dir / kListingName, "");
  fs::resize_file(dir / kListingName, kSize);
  struct stat before {};
  ASSERT_EQ(::stat((dir / kListingName).c_str(), &before), 0);
  Command command{.program = VORLANT_PROGRAM, .arguments = {kListingName, kBulletinName}};
  command.workingDirectory = dir.path().string();
  command.timeout = std::chrono::minutes(5);

  const RunResult result = runProgram(command);

  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output, plain::banner() + plain::passes(1) + plain::usage());
  EXPECT_EQ(readFile(dir / kBulletinName), "\r\n");
  EXPECT_GT(result.maxResidentKilobytes, 0);
  EXPECT_LT(result.maxResidentKilobytes, kMemoryBoundKilobytes);
  RecordProperty("maxResidentKilobytes", std::to_string(result.maxResidentKilobytes));
  struct stat after {};
  ASSERT_EQ(::stat((dir / kListingName).c_str(), &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_blocks, before.st_blocks);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

}  // namespace
}  // namespace vorlant::testing
