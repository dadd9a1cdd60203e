// Runs the built program with its output going to a pipe, as a script or a
// nightly job would, and checks every byte it writes and leaves behind.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/conversion_model/expected_output.h"
#include "tests/end_to_end/listing_samples.h"
#include "tests/end_to_end/plain_runs.h"
#include "tests/run_program/run_program.h"
#include "tests/support/temp_directory.h"

namespace vorlant::testing {
namespace {

// Every entry of `folder`: a file with its bytes, a folder as "<folder>".
Files folderContents(const std::filesystem::path& folder) {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    files[name] = entry.is_directory() ? "<folder>" : readFile(entry.path().string());
  }
  return files;
}

Command vorlantIn(const TempDirectory& dir, std::vector<std::string> arguments) {
  Command command{.program = VORLANT_PROGRAM, .arguments = std::move(arguments)};
  command.workingDirectory = dir.path().string();
  return command;
}

class PlainModeTest : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainModeTest, OutputBulletinAndStatus) {
  const PlainCase& c = GetParam();
  const TempDirectory dir;
  for (const auto& [name, bytes] : c.before) writeFile(dir / name, bytes);

  const RunResult result = runProgram(vorlantIn(dir, c.arguments));

  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(folderContents(dir.path()), c.after);
  EXPECT_EQ(result.exitStatus, c.status);
  EXPECT_EQ(result.terminatingSignal, std::nullopt);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.errorOutput, c.errorOutput);
}

// The runs of every system, and those on a device that is always full.
std::vector<PlainCase> plainRuns() {
  std::vector<PlainCase> cases = plainRunsOnEverySystem();
  // The bulletin's lines only meet the full device when it is closed; with
  // no keyboard the program does not wait for a key. Of two failures, the
  // line tells the first, which ended the run.
  const PlainCase onAFullDevice[] = {
      PlainCase{"CutShortOnAFullDevice",
                {{"QUERNAL.TXT", samples::withClosingBlock(3)}},
                {"QUERNAL.TXT", "/dev/full"},
                plain::banner() + plain::passes(5) + plain::usage() + "Disk full\r\n",
                {{"QUERNAL.TXT", samples::withClosingBlock(3)}},
                1,
                "vorlant: listing 'QUERNAL.TXT' ends after line 8, inside the closing block (3 "
                "of its 4 lines copied)\n"},
      PlainCase{"BulletinOnAFullDevice",
                {{"QUERNAL.TXT", kListing}},
                {"QUERNAL.TXT", "/dev/full"},
                plain::banner() + plain::passes(5) + plain::usage() + "Disk full\r\n",
                {{"QUERNAL.TXT", kListing}},
                1,
                "vorlant: cannot write bulletin '/dev/full': No space left on device\n"}};
  cases.insert(cases.end(), std::begin(onAFullDevice), std::end(onAFullDevice));
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Runs, PlainModeTest, ::testing::ValuesIn(plainRuns()),
                         [](const ::testing::TestParamInfo<PlainCase>& info) {
                           return info.param.name;
                         });

// Standard descriptors that are closed or fail, and a file-size limit: each is
// a failure of the run, never a death by signal, and never costs the bulletin
// its lines or mixes screen text into it.
struct DescriptorCase {
  std::string name;
  StandardInput input;
  StandardOutput output;
  std::optional<rlim_t> fileSizeLimit;
  std::string stdoutBytes;
  std::string bulletin;
  int status;
  std::string errorOutput;
};

void PrintTo(const DescriptorCase& c, std::ostream* out) { *out << c.name; }

class StandardDescriptorTest : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(StandardDescriptorTest, FailsCleanly) {
  const DescriptorCase& c = GetParam();
  const TempDirectory dir;
  writeFile(dir / "QUERNAL.TXT", kListing);
  Command command = vorlantIn(dir, {"QUERNAL.TXT", "BULLETIN"});
  command.fileSizeLimit = c.fileSizeLimit;

  const RunResult result = runProgram(command, c.input, c.output);

  EXPECT_EQ(result.output, c.stdoutBytes);
  EXPECT_EQ(readFile(dir / "BULLETIN"), c.bulletin);
  EXPECT_EQ(readFile(dir / "QUERNAL.TXT"), kListing);
  EXPECT_EQ(result.exitStatus, c.status);
  EXPECT_EQ(result.terminatingSignal, std::nullopt);
  EXPECT_EQ(result.errorOutput, c.errorOutput);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, StandardDescriptorTest,
    ::testing::Values(
        DescriptorCase{"InputClosed", StandardInput::closed(), StandardOutput::capture(),
                       std::nullopt, kCompleted, kBulletin, 0, ""},
        DescriptorCase{"InputGivesKeys", StandardInput::bytes("yes\r\n"), StandardOutput::capture(),
                       std::nullopt, kCompleted, kBulletin, 0, ""},
        DescriptorCase{"OutputClosed", StandardInput::devNull(), StandardOutput::closed(),
                       std::nullopt, "", kBulletin, 1,
                       "vorlant: cannot write standard output: Bad file descriptor\n"},
        DescriptorCase{"OutputNobodyReads", StandardInput::devNull(),
                       StandardOutput::pipeClosedAfter(0), std::nullopt, "", kBulletin, 1,
                       "vorlant: cannot write standard output: Broken pipe\n"},
        DescriptorCase{"OutputOnAFullDevice", StandardInput::devNull(),
                       StandardOutput::file("/dev/full"), std::nullopt, "", kBulletin, 1,
                       "vorlant: cannot write standard output: No space left on device\n"},
        DescriptorCase{"BulletinOverTheFileSizeLimit", StandardInput::devNull(),
                       StandardOutput::capture(), 50,
                       plain::banner() + plain::passes(5) + plain::usage() + "Disk full\r\n",
                       kBulletin.substr(0, 50), 1,
                       "vorlant: cannot write bulletin 'BULLETIN': File too large\n"}),
    [](const ::testing::TestParamInfo<DescriptorCase>& info) { return info.param.name; });

// With descriptors 0 and 1 closed, the listing and the bulletin would be
// opened on them, and once the screen's buffer filled up its text would go
// into the bulletin. The listing is long enough for that. Instead the screen's
// write fails, which ends the run there: the bulletin keeps the lines
// converted so far, and nothing else.
TEST(StandardDescriptorTest, ScreenTextNeverLandsInTheBulletin) {
  const std::string line = "- rule\r\n";
  const std::string bulletinLine = "@X0A- rule\r\n";
  std::string listing;
  std::string bulletin;
  for (int i = 0; i < 10000; ++i) {
    listing += line;
    bulletin += bulletinLine;
  }
  const TempDirectory dir;
  writeFile(dir / "QUERNAL.TXT", listing);

  const RunResult result = runProgram(vorlantIn(dir, {"QUERNAL.TXT", "BULLETIN"}),
                                      StandardInput::closed(), StandardOutput::closed());

  const std::string written = readFile(dir / "BULLETIN");
  EXPECT_FALSE(written.empty());
  EXPECT_TRUE(bulletin.starts_with(written)) << written.substr(0, 200);
  EXPECT_EQ(written.size() % bulletinLine.size(), 0u);
  EXPECT_EQ(readFile(dir / "QUERNAL.TXT"), listing);
  EXPECT_EQ(result.exitStatus, 1);
}

// A bulletin that is the program's own standard output would hold the screen's
// text and the bulletin's lines mixed: it is refused before it is emptied or
// written. A character device may be both, as /dev/null often is.
enum class OutputTo { kFileInTheFolder, kPipe, kDevNull };

struct SharedOutputCase {
  std::string name;
  OutputTo output;
  std::string bulletinName;
  int status;
  std::string errorOutput;
};

void PrintTo(const SharedOutputCase& c, std::ostream* out) { *out << c.name; }

class BulletinIsStandardOutputTest : public ::testing::TestWithParam<SharedOutputCase> {};

TEST_P(BulletinIsStandardOutputTest, IsRefusedUnlessACharacterDevice) {
  const SharedOutputCase& c = GetParam();
  const TempDirectory dir;
  writeFile(dir / "QUERNAL.TXT", kListing);
  StandardOutput output = StandardOutput::capture();
  if (c.output == OutputTo::kFileInTheFolder) {
    writeFile(dir / "OUT.TXT", "");
    output = StandardOutput::file(dir / "OUT.TXT");
  } else if (c.output == OutputTo::kDevNull) {
    output = StandardOutput::file("/dev/null");
  }

  const RunResult result =
      runProgram(vorlantIn(dir, {"QUERNAL.TXT", c.bulletinName}), StandardInput::devNull(), output);

  EXPECT_EQ(result.exitStatus, c.status);
  EXPECT_EQ(result.errorOutput, c.errorOutput);
  Files expected = {{"QUERNAL.TXT", kListing}};
  switch (c.output) {
    case OutputTo::kFileInTheFolder:
      // The screen's text alone: nothing was emptied, no bulletin line went in.
      expected["OUT.TXT"] = kUsageAfterBanner;
      break;
    case OutputTo::kPipe:
      EXPECT_EQ(result.output, kUsageAfterBanner);
      break;
    case OutputTo::kDevNull:
      break;
  }
  EXPECT_EQ(folderContents(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, BulletinIsStandardOutputTest,
    ::testing::Values(
        SharedOutputCase{"FileNamedAsDevStdout", OutputTo::kFileInTheFolder, "/dev/stdout", 1,
                         "vorlant: the bulletin '/dev/stdout' is the program's own standard "
                         "output\n"},
        SharedOutputCase{"FileNamedByItsName", OutputTo::kFileInTheFolder, "out.txt", 1,
                         "vorlant: the bulletin 'out.txt' is the program's own standard "
                         "output\n"},
        SharedOutputCase{"Pipe", OutputTo::kPipe, "/dev/stdout", 1,
                         "vorlant: the bulletin '/dev/stdout' is the program's own standard "
                         "output\n"},
        SharedOutputCase{"DevNullForBoth", OutputTo::kDevNull, "/dev/null", 0, ""}),
    [](const ::testing::TestParamInfo<SharedOutputCase>& info) { return info.param.name; });

// Redirections that would have the program feed on its own output: a listing
// that standard output goes to would grow with the screen's text as it is
// read, a bulletin that standard error goes to would take the diagnostics
// into its lines. Each is refused before any bulletin is created or emptied.
struct RedirectionCase {
  std::string name;
  std::string redirection;  // after "vorlant QUERNAL.TXT BULLETIN"
  Files after;
  std::string output;       // on standard output, where it is not redirected
  std::string errorOutput;  // on standard error, where it is not redirected
};

void PrintTo(const RedirectionCase& c, std::ostream* out) { *out << c.name; }

class RedirectionTest : public ::testing::TestWithParam<RedirectionCase> {};

TEST_P(RedirectionTest, FeedingOnItsOwnOutputIsRefused) {
  const RedirectionCase& c = GetParam();
  const TempDirectory dir;
  writeFile(dir / "QUERNAL.TXT", kListing);
  writeFile(dir / "BULLETIN", "old\r\n");
  Command command{.program = "/bin/sh",
                  .arguments = {"-c", "exec '" VORLANT_PROGRAM "' QUERNAL.TXT " + c.redirection}};
  command.workingDirectory = dir.path().string();
  command.timeout = std::chrono::seconds(10);

  const RunResult result = runProgram(command);

  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(result.errorOutput, c.errorOutput);
  EXPECT_EQ(folderContents(dir.path()), c.after);
}

const std::string kListingIsOutput =
    "vorlant: the listing 'QUERNAL.TXT' is the program's own standard output\n";
const std::string kBulletinIsError =
    "vorlant: the bulletin 'BULLETIN' is the program's own standard error\n";

INSTANTIATE_TEST_SUITE_P(
    Redirections, RedirectionTest,
    ::testing::Values(
        // The screen's text, written once, is all the listing gains.
        RedirectionCase{"ListingAppendedToByStandardOutput",
                        "BULLETIN >> QUERNAL.TXT",
                        {{"QUERNAL.TXT", kListing + kUsageAfterBanner}, {"BULLETIN", "old\r\n"}},
                        "",
                        kListingIsOutput},
        RedirectionCase{"ListingEmptiedForStandardOutput",
                        "BULLETIN > QUERNAL.TXT",
                        {{"QUERNAL.TXT", kUsageAfterBanner}, {"BULLETIN", "old\r\n"}},
                        "",
                        kListingIsOutput},
        // The shell empties it for standard error; the program writes no
        // bulletin line into it, only what it has to say.
        RedirectionCase{"BulletinIsStandardError",
                        "BULLETIN 2> BULLETIN",
                        {{"QUERNAL.TXT", kListing}, {"BULLETIN", kBulletinIsError}},
                        kUsageAfterBanner,
                        ""},
        RedirectionCase{"BulletinAppendedToByStandardError",
                        "BULLETIN 2>> BULLETIN",
                        {{"QUERNAL.TXT", kListing}, {"BULLETIN", "old\r\n" + kBulletinIsError}},
                        kUsageAfterBanner,
                        ""},
        // Standard error is the test's pipe, named by its device name.
        RedirectionCase{"BulletinIsTheStandardErrorPipe",
                        "/dev/stderr",
                        {{"QUERNAL.TXT", kListing}, {"BULLETIN", "old\r\n"}},
                        kUsageAfterBanner,
                        "vorlant: the bulletin '/dev/stderr' is the program's own standard "
                        "error\n"}),
    [](const ::testing::TestParamInfo<RedirectionCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vorlant::testing
