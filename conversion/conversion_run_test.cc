#include "conversion/conversion_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "console/console.h"
#include "conversion/screen_layout.h"
#include "system/stop_request.h"
#include "tests/conversion_model/expected_output.h"
#include "tests/support/ignore_sigpipe.h"
#include "tests/support/temp_directory.h"

namespace vorlant {
namespace {

using testing::TempDirectory;
using Calls = std::vector<std::string>;

// Records every screen call as one readable string, in order.
class RecordingConsole final : public Console {
 public:
  explicit RecordingConsole(bool display = false) : display_(display) {}

  void clear() override { calls.push_back("clear"); }
  void setColour(int paletteNumber) override {
    calls.push_back("colour " + std::to_string(paletteNumber));
  }
  void writeLine(std::string_view text) override {
    calls.push_back("line " + std::string(text));
    if (onLine) onLine(text);
  }
  void flush() override {
    calls.push_back("flush");
    if (failFlush) throw ScreenError(std::make_error_code(std::errc::broken_pipe));
  }
  bool isDisplay() const noexcept override { return display_; }
  void waitForKey(std::string_view prompt) override {
    calls.push_back("wait " + std::string(prompt));
  }

  Calls calls;
  // Called after each line is recorded: lets a test act in the middle of a run.
  std::function<void(std::string_view)> onLine;
  bool failFlush = false;

 private:
  // A prepared drawing is the calls that drawing its items makes, one a line.
  std::string outputOf(std::span<const ScreenItem> items) const override {
    std::string output;
    for (const ScreenItem& item : items) {
      output += "move " + std::to_string(item.row) + "," + std::to_string(item.column) + "\n";
      output += "colour " + std::to_string(item.paletteNumber) + "\n";
      output += "line " + std::string(item.text) + "\n";
    }
    return output;
  }
  // Holds nothing back: every drawing is recorded as it is made.
  std::size_t writePrepared(std::string_view output) override {
    for (std::size_t end = output.find('\n'); end != std::string_view::npos;
         end = output.find('\n')) {
      const std::string_view call = output.substr(0, end);
      if (call.starts_with("line ")) {
        writeLine(call.substr(5));
      } else {
        calls.emplace_back(call);
      }
      output.remove_prefix(end + 1);
    }
    return 0;
  }

  bool display_;
};

Calls operator+(Calls a, const Calls& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Calls banner() {
  return {"clear",
          "colour 15",
          "line Vorlanth v1.0",
          "colour 11",
          "line - converts QUERNAL.TXT to an @coded bulletin",
          "colour 9",
          "line " + std::string(screen::kBanner[2])};
}

Calls pass(char spinner) {
  return {"move 5,2", "colour 14", std::string("line ") + spinner,
          "move 5,4", "colour 12", "line Converting QUERNAL.TXT to bulletin"};
}

Calls passes(int count) {
  Calls calls;
  for (int i = 0; i < count; ++i) calls = calls + pass(testing::plain::spinner(i));
  return calls;
}

// After the usage text: the message of a bulletin that could not be written
// out, then the prompt for a key when one is asked for.
Calls closeFailure(const std::string& message, bool asksForKey) {
  Calls calls{"line " + message, "flush"};
  if (asksForKey) calls.push_back("wait Hit any key to return to system");
  return calls;
}

Calls usageLines() {
  return {"line ", "colour 7", "line SYNTAX:", "line          VORLANT quernal.txt bulletin",
          "line "};
}

Calls usage() { return usageLines() + Calls(1, "flush"); }

Calls completion() {
  return {"move 5,2", "colour 10", "line  Done!" + std::string(43, ' '), "flush"};
}

// "@/" in a command text stands for the test's directory.
std::string inDirectory(std::string text, const TempDirectory& dir) {
  const std::string prefix = dir.path().string() + "/";
  for (std::size_t at = text.find("@/"); at != std::string::npos; at = text.find("@/", at)) {
    text.replace(at, 2, prefix);
    at += prefix.size();
  }
  return text;
}

std::optional<std::string> contentsIfAny(const std::string& path) {
  if (!std::filesystem::exists(path)) return std::nullopt;
  return testing::readFile(path);
}

struct RunCase {
  const char* name;
  std::optional<std::string> listing;  // written to @/LIST when set
  std::string commandText;
  RunOutcome outcome;
  Calls calls;
  std::optional<std::string> bulletin;  // @/BULL afterwards; nullopt: not created
};

class ConversionRunTest : public ::testing::TestWithParam<RunCase> {};

// The same with the default sizes and with the smallest: a block of one byte
// and a bulletin buffer of one, so that every line crosses the ends of both.
TEST_P(ConversionRunTest, ScreenOutcomeAndBulletin) {
  const RunCase& c = GetParam();
  for (const RunSizes sizes : {RunSizes{}, RunSizes{.listingBlock = 1, .bulletinBuffer = 1}}) {
    SCOPED_TRACE(::testing::Message() << "blocks of " << sizes.listingBlock);
    const TempDirectory dir;
    if (c.listing) testing::writeFile(dir / "LIST", *c.listing);
    RecordingConsole console;
    ConversionRun run(console, sizes);

    EXPECT_EQ(run.run(inDirectory(c.commandText, dir)), c.outcome);
    EXPECT_EQ(console.calls, c.calls);
    EXPECT_EQ(contentsIfAny(dir / "BULL"), c.bulletin);
    if (c.listing) {
      EXPECT_EQ(testing::readFile(dir / "LIST"), *c.listing);
    }
  }
}

const std::string kRuleHeadingBlock = "=====\r\nHEAD\r\n*end\r\na\r\nb\r\n\r\nd\r\nnever read\r\n";

INSTANTIATE_TEST_SUITE_P(
    Runs, ConversionRunTest,
    ::testing::Values(
        RunCase{"NoArguments", std::nullopt, "", RunOutcome::kFailed, banner() + usage(),
                std::nullopt},
        RunCase{"OneArgument", "x\r\n", "@/LIST", RunOutcome::kFailed, banner() + usage(),
                std::nullopt},
        RunCase{"ClosingBlock", kRuleHeadingBlock, "@/LIST @/BULL", RunOutcome::kCompleted,
                banner() + passes(3) + completion(),
                "@X0A=====\r\n@X0EHEAD\r\n@X0B*end\r\n@X0Ba\r\n@X0Bb\r\n@X0B\r\n@X0Bd\r\n"},
        RunCase{"ClosingBlockCutShort", "*end\r\na\r\nb\r\nc\r\n", "@/LIST @/BULL",
                RunOutcome::kFailed, banner() + passes(1) + usage(),
                "@X0B*end\r\n@X0Ba\r\n@X0Bb\r\n@X0Bc\r\n"},
        RunCase{"NoClosingBlockSpinnerWraps", "-\r\n-\r\n-\r\n-\r\n-", "@/LIST @/BULL",
                RunOutcome::kListingEnded, banner() + passes(5) + usage(),
                "@X0A-\r\n@X0A-\r\n@X0A-\r\n@X0A-\r\n@X0A-\r\n"},
        RunCase{"EmptyListing", "", "@/LIST @/BULL", RunOutcome::kFailed,
                banner() + passes(1) + usage(), ""},
        RunCase{"MissingListing", std::nullopt, "@/LIST @/BULL", RunOutcome::kFailed,
                banner() + usage(), std::nullopt},
        RunCase{"SameFileTwice", kRuleHeadingBlock, "@/LIST @/LIST", RunOutcome::kFailed,
                banner() + usage(), std::nullopt}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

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

// A stop request ends the run at the next line, or before the next block of
// the listing is read, through the usage exit, with every line converted so
// far in the bulletin; a close failure is then reported, but the program does
// not wait for a key. (Each listing here is read in one block, in the first
// pass.)
TEST(ConversionRunStopTest, EndsAtTheNextLine) {
  struct Case {
    const char* name;
    std::string listing;
    std::string bulletinName;
    char stopAtSpinner;  // the stop is requested as this spinner is drawn
    Calls calls;
    std::optional<std::string> bulletin;  // of @/BULL
  };
  const Case cases[] = {
      {"before the first block", "-1\r\n-2\r\n", "@/BULL", '|', banner() + passes(1) + usage(), ""},
      {"in the loop", "-1\r\n-2\r\n-3\r\n-4\r\n", "@/BULL", '/', banner() + passes(2) + usage(),
       "@X0A-1\r\n@X0A-2\r\n"},
      {"in the closing block", "-0\r\n*1\r\n2\r\n3\r\n4\r\n5\r\n", "@/BULL", '/',
       banner() + passes(2) + usage(), "@X0A-0\r\n@X0B*1\r\n"},
      {"before a close failure", "-1\r\n-2\r\n-3\r\n", "/dev/full", '/',
       banner() + passes(2) + usage() + closeFailure("Disk full", false), std::nullopt},
  };
  for (const Case& c : cases) {
    struct WithdrawnAfterwards {
      ~WithdrawnAfterwards() { withdrawStopRequest(); }
    } withdrawn;
    const TempDirectory dir;
    testing::writeFile(dir / "LIST", c.listing);
    RecordingConsole console;
    console.onLine = [&c](std::string_view text) {
      if (text == std::string(1, c.stopAtSpinner)) requestStop(SIGTERM);
    };
    ConversionRun run(console);

    EXPECT_EQ(run.run(inDirectory("@/LIST " + c.bulletinName, dir)), RunOutcome::kFailed) << c.name;
    EXPECT_EQ(console.calls, c.calls) << c.name;
    EXPECT_EQ(contentsIfAny(dir / "BULL"), c.bulletin) << c.name;
  }
}

// Standard output that cannot be written is a failure like any other: the
// bulletin is still complete.
TEST(ConversionRunScreenFailureTest, FailedScreenMakesTheRunFail) {
  const TempDirectory dir;
  testing::writeFile(dir / "LIST", kRuleHeadingBlock);
  RecordingConsole console;
  console.failFlush = true;
  ConversionRun run(console);

  EXPECT_EQ(run.run(inDirectory("@/LIST @/BULL", dir)), RunOutcome::kFailed);
  EXPECT_EQ(console.calls, banner() + passes(3) + completion() + usage());
  EXPECT_EQ(testing::readFile(dir / "BULL"),
            "@X0A=====\r\n@X0EHEAD\r\n@X0B*end\r\n@X0Ba\r\n@X0Bb\r\n@X0B\r\n@X0Bd\r\n");
}

// On a display, redraws may be skipped, but the first is drawn at once and
// the last pass's spinner is on the screen before the final text.
TEST(ConversionRunDisplayTest, LastPassIsDrawnBeforeTheFinalText) {
  struct Case {
    int lines;
    bool closingBlock;
  };
  for (const Case c : {Case{1, false}, Case{6, false}, Case{3001, false}, Case{3002, true}}) {
    const TempDirectory dir;
    std::string listing;
    for (int i = 1; i < c.lines; ++i) listing += "-\r\n";
    listing += c.closingBlock ? "*\r\n1\r\n2\r\n3\r\n4\r\n" : "-\r\n";
    testing::writeFile(dir / "LIST", listing);
    RecordingConsole console(/*display=*/true);
    ConversionRun run(console);
    run.run(inDirectory("@/LIST @/BULL", dir));

    const Calls& calls = console.calls;
    const Calls firstPass = pass('|') + Calls(1, "flush");
    const auto passSize = static_cast<std::ptrdiff_t>(firstPass.size() - 1);
    const auto afterBanner = calls.begin() + static_cast<std::ptrdiff_t>(banner().size());
    ASSERT_GE(calls.end() - afterBanner, passSize + 1) << c.lines;
    EXPECT_EQ(Calls(afterBanner, afterBanner + passSize + 1), firstPass) << c.lines;
    const Calls ending = c.closingBlock ? completion() : usage();
    const Calls lastPass = pass(testing::plain::spinner(c.lines - 1));
    // Only a pass moves to the message's place: the last such move is the
    // last redraw's, which begins that many calls before it.
    const std::string messageMove = "move " + std::to_string(screen::kProgressRow) + "," +
                                    std::to_string(screen::kProgressMessageColumn);
    const auto movesBefore =
        std::find(lastPass.begin(), lastPass.end(), messageMove) - lastPass.begin();
    const auto lastMove = std::find(calls.rbegin(), calls.rend(), messageMove);
    ASSERT_NE(lastMove, calls.rend()) << c.lines;
    const auto drawStart = lastMove.base() - 1 - movesBefore;
    EXPECT_EQ(Calls(drawStart, drawStart + passSize), lastPass) << c.lines;
    Calls rest(drawStart + passSize, calls.end());
    rest.erase(std::remove(rest.begin(), rest.end(), "flush"), rest.end());
    Calls endingWithoutFlush = ending;
    endingWithoutFlush.pop_back();
    EXPECT_EQ(rest, endingWithoutFlush) << c.lines;
  }
}

}  // namespace
}  // namespace vorlant
