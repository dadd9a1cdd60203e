#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/conversion_model/expected_conversion.h"
#include "tests/conversion_model/expected_output.h"
#include "tests/end_to_end/listing_samples.h"
#include "tests/end_to_end/plain_runs.h"
#include "tests/support/temp_directory.h"
#include "tests/windows/run_windows_program.h"

// The program as a Windows user runs it from a command prompt or a batch
// job, with its output redirected: the same bulletins, plain output, exit
// statuses and diagnostics as on Linux.
namespace vorlant::testing {
namespace {

using namespace std::string_literals;

Files folderContents(const std::filesystem::path& folder) {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    files[entry.path().filename().string()] = readFile(entry.path().string());
  }
  return files;
}

WindowsCommand vorlantIn(const TempDirectory& dir, std::vector<std::string> arguments) {
  return {.program = VORLANT_PROGRAM,
          .arguments = std::move(arguments),
          .workingDirectory = dir.path().string()};
}

// The runs whose bytes, files and status are the same on every system.
class PlainModeTest : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainModeTest, OutputBulletinAndStatus) {
  const PlainCase& c = GetParam();
  const TempDirectory dir;
  for (const auto& [name, bytes] : c.before) writeFile(dir / name, bytes);

  const WindowsRunResult result = runWindowsProgram(vorlantIn(dir, c.arguments));

  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(folderContents(dir.path()), c.after);
  EXPECT_EQ(result.exitCode, static_cast<unsigned long>(c.status));
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.errorOutput, c.errorOutput);
}

INSTANTIATE_TEST_SUITE_P(Runs, PlainModeTest, ::testing::ValuesIn(plainRunsOnEverySystem()),
                         [](const ::testing::TestParamInfo<PlainCase>& info) {
                           return info.param.name;
                         });

// Names as Windows users write them, and its devices.
struct WindowsCase {
  std::string name;
  Files before;
  std::vector<std::string> arguments;
  std::string output;
  Files after;
  unsigned long status;
  std::string errorOutput{};
};

void PrintTo(const WindowsCase& c, std::ostream* out) { *out << c.name; }

class WindowsProgramTest : public ::testing::TestWithParam<WindowsCase> {};

TEST_P(WindowsProgramTest, OutputBulletinAndStatus) {
  const WindowsCase& c = GetParam();
  const TempDirectory dir;
  for (const auto& [name, bytes] : c.before) writeFile(dir / name, bytes);

  const WindowsRunResult result = runWindowsProgram(vorlantIn(dir, c.arguments));

  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(folderContents(dir.path()), c.after);
  EXPECT_EQ(result.exitCode, c.status);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.errorOutput, c.errorOutput);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, WindowsProgramTest,
    ::testing::Values(
        WindowsCase{"BackslashesAndSlashes",
                    {{"QUERNAL.TXT", kListing}},
                    {".\\QUERNAL.TXT", "./BULLETIN"},
                    kCompleted,
                    {{"QUERNAL.TXT", kListing}, {"BULLETIN", kBulletin}},
                    0},
        WindowsCase{"SameFileOtherSpelling",
                    {{"QUERNAL.TXT", kListing}},
                    {"QUERNAL.TXT", ".\\quernal.txt"},
                    kUsageAfterBanner,
                    {{"QUERNAL.TXT", kListing}},
                    1,
                    "vorlant: the bulletin '.\\quernal.txt' is the listing itself\n"},
        WindowsCase{"BulletinInAMissingFolder",
                    {{"QUERNAL.TXT", kListing}},
                    {"QUERNAL.TXT", "NOFOLDER\\BULLETIN"},
                    kUsageAfterBanner,
                    {{"QUERNAL.TXT", kListing}},
                    1,
                    "vorlant: cannot create bulletin 'NOFOLDER\\BULLETIN': No such file or "
                    "directory\n"},
        WindowsCase{"NameWindowsNeverAllows",
                    {{"QUERNAL.TXT", kListing}},
                    {"QUERNAL.TXT", "BULL?TIN"},
                    kUsageAfterBanner,
                    {{"QUERNAL.TXT", kListing}},
                    1,
                    "vorlant: cannot create bulletin 'BULL?TIN': Invalid file name\n"},
        // A Windows command line is UTF-16 text, so a name holds characters
        // rather than bytes: C1 controls reach standard error escaped, other
        // characters as UTF-8.
        WindowsCase{
            "C1ControlsInTheListingName",
            {{"QUERNAL.TXT", kListing}},
            {"\xc2\x9b"
             "2J\xc2\x85\xc3\x89\xe2\x82\xac",
             "BULLETIN"},
            kUsageAfterBanner,
            {{"QUERNAL.TXT", kListing}},
            1,
            "vorlant: cannot open listing '\\xC2\\x9B2J\\xC2\\x85\xc3\x89\xe2\x82\xac': No such "
            "file or directory\n"},
        // NUL takes the bulletin as /dev/null does.
        WindowsCase{"NullDeviceAsTheBulletin",
                    {{"QUERNAL.TXT", kListing}},
                    {"QUERNAL.TXT", "NUL"},
                    kCompleted,
                    {{"QUERNAL.TXT", kListing}},
                    0}),
    [](const ::testing::TestParamInfo<WindowsCase>& info) { return info.param.name; });

// The byte rules of listings, line ends and line forms, against the model the
// Linux build is tested against.
class ByteRuleTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ByteRuleTest, BulletinAndOutputAreTheModels) {
  const std::string& listing = GetParam();
  const ExpectedConversion expected = expectConversion(listing);
  const TempDirectory dir;
  writeFile(dir / "QUERNAL.TXT", listing);

  const WindowsRunResult result = runWindowsProgram(vorlantIn(dir, {"QUERNAL.TXT", "BULLETIN"}));

  EXPECT_EQ(readFile(dir / "BULLETIN"), expected.bulletin);
  EXPECT_TRUE(isExpectedPlainScreen(result.output, expected)) << result.output;
  EXPECT_EQ(result.exitCode, expected.ending == ExpectedConversion::Ending::kFailed ? 1u : 0u)
      << result.errorOutput;
}

INSTANTIATE_TEST_SUITE_P(
    Listings, ByteRuleTest,
    ::testing::Values(
        kListing, samples::withClosingBlock(20), samples::head(),
        // Line ends: CR LF, CR alone, LF inside a line, an LF after a CR
        // that follows an LF, NULs dropped, Ctrl-Z ending the data.
        std::string("=====\rHEADING\r\r*x\r1\r2\r3\r4\r"),
        std::string("=====\r\nHEAD\nING\r\n*end\r\n1\r\n2\nb\r\n3\r\n4\r\n"),
        std::string("A\n\r\nB\r\n*\r\n1\r\n2\r\n3\r\n4\r\n"),
        "=\0==\r\nHE\0AD\r\n\0\r\n*\r\n1\r\n2\r\n3\r\n4\r\n"s,
        std::string("=====\r\nHEAD\r\n\x1a*\r\n1\r\n"), std::string("no line end at all"),
        // Entries of every length around the column ranges, blanks at
        // their ends, and bytes above 0x7F taken as they are.
        samples::head() + samples::entries(1, 30) + "*\r\n1\r\n2\r\n3\r\n4\r\n",
        std::string("-----\r\n\xc4\xc4\xc4\r\n\r\n") +
            "Short                             N1   \r\n"
            "Exactly seventy-eight columns long, entry      with     all     its  parts   \r\n"
            "\xb0\xb1\xb2 high bytes                    \xdb\xdb\xdb\xdb\xdb" +
            std::string(60, '\xfe') + "\r\n*\r\n1\r\n2\r\n\r\n4\r\n"));

TEST(WindowsProgramSampleTest, SampleListingGivesItsBulletin) {
  const TempDirectory dir;
  const std::string listing = readFile(VORLANT_SAMPLE_LISTING);
  writeFile(dir / "QUERNAL.TXT", listing);
  const ExpectedConversion expected = expectConversion(listing);

  const WindowsRunResult result = runWindowsProgram(vorlantIn(dir, {"QUERNAL.TXT", "BULLETIN"}));

  EXPECT_EQ(expected.ending, ExpectedConversion::Ending::kClosingBlock);
  EXPECT_EQ(readFile(dir / "BULLETIN"), expected.bulletin);
  EXPECT_TRUE(isExpectedPlainScreen(result.output, expected)) << result.output;
  EXPECT_EQ(result.exitCode, 0u);
  EXPECT_EQ(result.errorOutput, "");
}

// Output to NUL is no console, though the C runtime's isatty() says it is:
// the run writes plain lines there and succeeds.
TEST(WindowsProgramOutputTest, OutputToTheNullDeviceIsPlain) {
  const TempDirectory dir;
  writeFile(dir / "QUERNAL.TXT", kListing);
  WindowsCommand command = vorlantIn(dir, {"QUERNAL.TXT", "BULLETIN"});
  command.outputFile = "NUL";
  const WindowsRunResult result = runWindowsProgram(command);
  EXPECT_EQ(result.exitCode, 0u);
  EXPECT_EQ(result.errorOutput, "");
  EXPECT_EQ(readFile(dir / "BULLETIN"), kBulletin);
}

// Standard output redirected to the bulletin itself would mix the screen's
// lines into it.
TEST(WindowsProgramOutputTest, BulletinThatIsStandardOutputIsRefused) {
  const TempDirectory dir;
  writeFile(dir / "QUERNAL.TXT", kListing);
  WindowsCommand command = vorlantIn(dir, {"QUERNAL.TXT", "bulletin"});
  command.outputFile = dir / "BULLETIN";
  const WindowsRunResult result = runWindowsProgram(command);
  EXPECT_EQ(result.exitCode, 1u);
  EXPECT_EQ(result.errorOutput,
            "vorlant: the bulletin 'bulletin' is the program's own standard output\n");
  EXPECT_EQ(readFile(dir / "BULLETIN"), kUsageAfterBanner);
}

}  // namespace
}  // namespace vorlant::testing
