#include "conversion/conversion_run.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "conversion/conversion_run_test_fixture.h"
#include "system/stop_request.h"

namespace vorlant {
namespace {

using namespace conversion_run_testing;
using testing::TempDirectory;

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
