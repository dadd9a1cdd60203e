// Runs the built program at a terminal (a pseudo-terminal the test drives as
// its user), rebuilds the screen from what it sent, and checks the screen
// cell by cell, the terminal's mode and how the program ended.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "conversion/screen_layout.h"
#include "system/file_descriptor.h"
#include "tests/conversion_model/expected_output.h"
#include "tests/end_to_end/listing_pipe.h"
#include "tests/end_to_end/listing_samples.h"
#include "tests/end_to_end/screen_grid.h"
#include "tests/run_program/run_program.h"
#include "tests/support/temp_directory.h"

namespace vorlant::testing {
namespace {

constexpr std::string_view kMessage = "Converting QUERNAL.TXT to bulletin";
constexpr std::string_view kCommandForm = "         VORLANT quernal.txt bulletin";
constexpr std::string_view kRestoreForeground = "\x1b[39m";
const std::string kNoClosingBlock =
    "warning: listing 'QUERNAL.TXT' ended without a closing block (no line begins with '*')";

Command vorlantAtTerminal(const TempDirectory& dir, std::vector<std::string> arguments) {
  Command command{.program = VORLANT_PROGRAM, .arguments = std::move(arguments)};
  command.workingDirectory = dir.path().string();
  command.addEnvironment = {{"TERM", "xterm"}};
  return command;
}

ScreenGrid screenOf(const std::string& output) {
  ScreenGrid screen;
  screen.feed(output);
  return screen;
}

bool echoes(const termios& mode) { return (mode.c_lflag & ECHO) != 0; }
bool readsLines(const termios& mode) { return (mode.c_lflag & ICANON) != 0; }

// Rows 1 to 3, each in its colour.
void expectBanner(const ScreenGrid& screen) {
  const std::string credit(screen::kBanner[2]);
  EXPECT_EQ(screen.text(1), "Vorlanth v1.0");
  EXPECT_TRUE(screen.hasColour(1, 1, 13, 15));
  EXPECT_EQ(screen.text(2), "- converts QUERNAL.TXT to an @coded bulletin");
  EXPECT_TRUE(screen.hasColour(2, 1, 44, 11));
  EXPECT_EQ(screen.text(3), credit.substr(0, credit.find_last_not_of(' ') + 1));
  EXPECT_TRUE(screen.hasColour(3, 1, static_cast<int>(credit.size()), 9));
  EXPECT_EQ(screen.text(4), "");
}

// The spinner showing `spinner` and the progress message, on row 5.
void expectProgress(const ScreenGrid& screen, char spinner) {
  EXPECT_EQ(screen.text(5), std::string(" ") + spinner + " " + std::string(kMessage));
  EXPECT_TRUE(screen.hasColour(5, 2, 1, 14));
  EXPECT_TRUE(screen.hasColour(5, 4, static_cast<int>(kMessage.size()), 12));
}

// The usage text with its empty first line on `row`, which leaves the
// cursor on row + 4.
void expectUsageFrom(const ScreenGrid& screen, int row) {
  EXPECT_EQ(screen.text(row), "");
  EXPECT_EQ(screen.text(row + 1), "SYNTAX:");
  EXPECT_TRUE(screen.hasColour(row + 1, 1, 7, 7));
  EXPECT_EQ(screen.text(row + 2), kCommandForm);
  EXPECT_TRUE(screen.hasColour(row + 2, 10, static_cast<int>(kCommandForm.size()) - 9, 7));
  EXPECT_EQ(screen.text(row + 3), "");
}

// What standard error says, as the terminal shows it: "vorlant: " and the
// line, then a line end (CR LF, from the terminal's own output mode).
std::string onTerminal(const std::vector<std::string>& diagnostics) {
  std::string text;
  for (const std::string& line : diagnostics) text += "vorlant: " + line + "\r\n";
  return text;
}

// From `row` on, the diagnostics, each on a line of its own (wrapped at the
// right edge) in the terminal's default colour; nothing below them, and the
// cursor at the start of the row after them.
void expectLastFrom(const ScreenGrid& screen, int row,
                    const std::vector<std::string>& diagnostics = {}) {
  constexpr std::size_t kColumns = 80;
  for (const std::string& line : diagnostics) {
    const std::string text = "vorlant: " + line;
    for (std::size_t at = 0; at < text.size(); at += kColumns, ++row) {
      const std::string part = text.substr(at, kColumns);
      EXPECT_EQ(screen.text(row), part) << "row " << row;
      EXPECT_TRUE(
          screen.hasColour(row, 1, static_cast<int>(part.size()), ScreenGrid::kDefaultColour))
          << "row " << row;
    }
  }
  for (int r = row; r <= 25; ++r) EXPECT_EQ(screen.text(r), "") << "row " << r;
  EXPECT_EQ(screen.cursorRow(), row);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

// What every run sends: the screen cleared first, the terminal's own
// foreground put back after the screen and before the diagnostics, which are
// last, and no sequence outside the ones it is known by.
void expectCleanOutput(const std::string& output, const ScreenGrid& screen,
                       const std::vector<std::string>& diagnostics = {}) {
  EXPECT_TRUE(output.starts_with("\x1b[H\x1b[2J"));
  EXPECT_TRUE(output.ends_with(std::string(kRestoreForeground) + onTerminal(diagnostics)))
      << output.substr(output.size() - std::min<std::size_t>(output.size(), 300));
  EXPECT_EQ(screen.colour(), ScreenGrid::kDefaultColour);
  EXPECT_EQ(screen.unknown(), std::vector<std::string>{});
}

// A run that copied the sample's closing block of four lines: " Done!" on row
// 5 below the banner, nothing under it, and the whole bulletin written.
void expectCompletedRun(const RunResult& result, const std::string& bulletin) {
  const ScreenGrid screen = screenOf(result.output);
  EXPECT_EQ(result.exitStatus, 0);
  expectBanner(screen);
  EXPECT_EQ(screen.text(5), "  Done!");
  for (int row = 6; row <= 25; ++row) EXPECT_EQ(screen.text(row), "") << "row " << row;
  expectCleanOutput(result.output, screen);
  EXPECT_EQ(bulletin, samples::withClosingBlockBulletin(4));
}

TEST(TerminalModeTest, CompletedRunEndsInDone) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  const TempDirectory dir;
  writeFile(dir / "QUERNAL.TXT", samples::withClosingBlock(4));
  PtySession session(vorlantAtTerminal(dir, {"quernal.txt", "bulletin"}));
  const RunResult result = session.waitForExit();
  const ScreenGrid screen = screenOf(result.output);

  EXPECT_EQ(result.exitStatus, 0);
  expectBanner(screen);
  EXPECT_EQ(screen.text(5), "  Done!");
  EXPECT_TRUE(screen.hasColour(5, 2, 49, 10));
  EXPECT_TRUE(screen.hasColour(5, 1, 1, ScreenGrid::kDefaultColour));
  for (int row = 6; row <= 25; ++row) EXPECT_EQ(screen.text(row), "") << "row " << row;
  EXPECT_EQ(screen.cursorRow(), 6);
  EXPECT_EQ(screen.cursorColumn(), 1);
  expectCleanOutput(result.output, screen);
  EXPECT_EQ(readFile(dir / "bulletin"), samples::withClosingBlockBulletin(4));
}

// A failure before the conversion starts (no names, a missing listing) shows
// the usage text from row 4. Standard error is the very terminal the screen
// is drawn on: what failed comes after the whole screen, on a line of its
// own in the terminal's colour, as the program's last output.
TEST(TerminalModeTest, FailureBeforeConvertingShowsTheUsageFromRowFourThenWhy) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  struct Case {
    std::vector<std::string> arguments;
    std::string diagnostic;
  };
  const Case cases[] = {
      {{}, "need a listing name and a bulletin name (vorlant LISTING BULLETIN)"},
      {{"MISSING.TXT", "BULLETIN"}, "cannot open listing 'MISSING.TXT': No such file or directory"},
      {{"QUERNAL.TXT", "NOFOLDER/BULLETIN"},
       "cannot create bulletin 'NOFOLDER/BULLETIN': No such file or directory"},
  };
  for (const Case& c : cases) {
    const TempDirectory dir;
    writeFile(dir / "QUERNAL.TXT", samples::withClosingBlock(4));
    PtySession session(vorlantAtTerminal(dir, c.arguments));
    const RunResult result = session.waitForExit();
    const ScreenGrid screen = screenOf(result.output);

    EXPECT_EQ(result.exitStatus, 1) << c.diagnostic;
    expectBanner(screen);
    expectUsageFrom(screen, 4);
    expectLastFrom(screen, 8, {c.diagnostic});
    expectCleanOutput(result.output, screen, {c.diagnostic});
  }
}

// A listing cut inside its closing block, and one with Unix line ends, which
// converts as one line and ends with a warning: the reasons come after the
// usage text.
TEST(TerminalModeTest, FailureAndWarningsAfterConvertingComeBelowTheUsage) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  struct Case {
    std::string listing;
    char spinner;
    int status;
    std::vector<std::string> diagnostics;
  };
  const Case cases[] = {
      {samples::withClosingBlock(2),
       '|',
       1,
       {"listing 'QUERNAL.TXT' ends after line 7, inside the closing block (2 of its 4 lines "
        "copied)"}},
      {"=====\nHEADING\n\nentry\n",
       '|',
       0,
       {"warning: line 1 of 'QUERNAL.TXT' holds LF bytes, so the listing probably has Unix "
        "line ends; convert it with unix2dos (Debian package dos2unix)",
        "warning: listing 'QUERNAL.TXT' ended without a closing block (no line begins with "
        "'*')"}},
  };
  for (const Case& c : cases) {
    const TempDirectory dir;
    writeFile(dir / "QUERNAL.TXT", c.listing);
    PtySession session(vorlantAtTerminal(dir, {"QUERNAL.TXT", "BULLETIN"}));
    const RunResult result = session.waitForExit();
    const ScreenGrid screen = screenOf(result.output);

    EXPECT_EQ(result.exitStatus, c.status) << c.diagnostics[0];
    expectBanner(screen);
    expectProgress(screen, c.spinner);
    expectUsageFrom(screen, 6);
    expectLastFrom(screen, 10, c.diagnostics);
    expectCleanOutput(result.output, screen, c.diagnostics);
  }
}

// A warning after a completed run comes after " Done!".
TEST(TerminalModeTest, WarningAfterACompletedRunComesBelowDone) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  const TempDirectory dir;
  writeFile(dir / "QUERNAL.TXT", "=====\r\nHEAD\nING\r\n*end\r\n1\r\n2\r\n3\r\n4\r\n");
  PtySession session(vorlantAtTerminal(dir, {"QUERNAL.TXT", "BULLETIN"}));
  const RunResult result = session.waitForExit();
  const ScreenGrid screen = screenOf(result.output);
  const std::vector<std::string> warning = {
      "warning: line 2 of 'QUERNAL.TXT' holds LF bytes, so the listing probably has Unix line "
      "ends; convert it with unix2dos (Debian package dos2unix)"};

  EXPECT_EQ(result.exitStatus, 0);
  expectBanner(screen);
  EXPECT_EQ(screen.text(5), "  Done!");
  EXPECT_TRUE(screen.hasColour(5, 2, 49, 10));
  expectLastFrom(screen, 6, warning);
  expectCleanOutput(result.output, screen, warning);
}

TEST(TerminalModeTest, ListingWithoutClosingBlockLeavesTheProgressAboveTheUsage) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  const TempDirectory dir;
  // Six lines: the spinner stops in its second position.
  writeFile(dir / "QUERNAL.TXT", samples::head() + "-----\r\n=====\r\n");
  PtySession session(vorlantAtTerminal(dir, {"QUERNAL.TXT", "BULLETIN"}));
  const RunResult result = session.waitForExit();
  const ScreenGrid screen = screenOf(result.output);

  EXPECT_EQ(result.exitStatus, 0);
  expectBanner(screen);
  expectProgress(screen, '/');
  expectUsageFrom(screen, 6);
  expectLastFrom(screen, 10, {kNoClosingBlock});
  expectCleanOutput(result.output, screen, {kNoClosingBlock});
  EXPECT_EQ(readFile(dir / "BULLETIN"), samples::headBulletin() + "@X0A-----\r\n@X0A=====\r\n");
}

// With the screen's text going to a file, standard error at the terminal is
// where the person at the prompt reads what failed.
TEST(TerminalModeTest, FailureIsToldAtTheTerminalWhenTheOutputGoesElsewhere) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  const TempDirectory dir;
  Command command{.program = "/bin/sh",
                  .arguments = {"-c", "exec '" VORLANT_PROGRAM "' MISSING.TXT BULLETIN > OUT"}};
  command.workingDirectory = dir.path().string();
  command.addEnvironment = {{"TERM", "xterm"}};
  PtySession session(command);
  const RunResult result = session.waitForExit();

  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.output,
            "vorlant: cannot open listing 'MISSING.TXT': No such file or directory\r\n");
  EXPECT_EQ(readFile(dir / "OUT"), plain::banner() + plain::usage());
}

// A redraw takes some sixty bytes; one per line would be six megabytes here.
TEST(TerminalModeTest, BigListingDoesNotRedrawForEveryLine) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  constexpr int kLines = 100000;
  const TempDirectory dir;
  std::string listing;
  for (int i = 0; i < kLines; ++i) listing += "- rule\r\n";
  writeFile(dir / "QUERNAL.TXT", listing);
  PtySession session(vorlantAtTerminal(dir, {"QUERNAL.TXT", "BULLETIN"}));
  const RunResult result = session.waitForExit();
  const ScreenGrid screen = screenOf(result.output);

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_LT(result.output.size(), static_cast<std::size_t>(kLines));
  expectBanner(screen);
  expectProgress(screen, plain::spinner(kLines - 1));
  expectUsageFrom(screen, 6);
  expectLastFrom(screen, 10, {kNoClosingBlock});
  EXPECT_EQ(std::filesystem::file_size(dir / "BULLETIN"),
            kLines * std::string("@X0A- rule\r\n").size());
}

// Keys typed during a run, the break key among them, neither show on the
// screen nor stop the run; what was typed after the break stays queued for
// whoever reads the terminal next.
TEST(TerminalModeTest, KeysTypedDuringTheRunLeaveTheScreenAlone) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  const TempDirectory dir;
  ListingPipe listing(dir / "QUERNAL.TXT");
  PtySession session(vorlantAtTerminal(dir, {"QUERNAL.TXT", "BULLETIN"}));
  ASSERT_NO_FATAL_FAILURE(startRunWaitingForMore(session, listing, samples::head()));
  EXPECT_FALSE(echoes(session.terminalMode()));

  // The break key throws away what was typed before it.
  session.sendKeys("abc\x03typed\r");
  ASSERT_TRUE(session.waitForQueuedInput(6));
  const std::string rest = samples::withClosingBlock(4).substr(samples::head().size());
  listing.write(rest);
  listing.close();
  const RunResult result = session.waitForExit();

  expectCompletedRun(result, readFile(dir / "BULLETIN"));
  EXPECT_EQ(result.output.find("typed"), std::string::npos);
  EXPECT_EQ(result.output.find("^C"), std::string::npos);
  EXPECT_TRUE(echoes(session.terminalMode()));
  EXPECT_EQ(session.queuedInput(), 6u);
}

// Stopped (Ctrl-Z) and continued in the foreground (fg), the run finds the
// shell's own mode on the terminal, echo on: it turns echo off again, so that
// keys typed afterwards stay off the screen, and restores the mode at the end.
TEST(TerminalModeTest, EchoStaysOffAcrossAStopAndContinue) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  const TempDirectory dir;
  ListingPipe listing(dir / "QUERNAL.TXT");
  PtySession session(vorlantAtTerminal(dir, {"QUERNAL.TXT", "BULLETIN"}));
  ASSERT_NO_FATAL_FAILURE(startRunWaitingForMore(session, listing, samples::head()));
  termios shellMode = session.terminalMode();
  ASSERT_FALSE(echoes(shellMode));
  shellMode.c_lflag |= ECHO;

  // The program's group has no parent in its session, so the kernel would
  // drop a SIGTSTP: SIGSTOP stops it the same way.
  session.sendSignal(SIGSTOP);
  ASSERT_TRUE(waitUntilStopped(session.pid()));
  session.setTerminalMode(shellMode);
  session.sendSignal(SIGCONT);
  ASSERT_TRUE(session.waitUntilEchoIsOff());

  session.sendKeys("typed\r");
  ASSERT_TRUE(session.waitForQueuedInput(6));
  listing.write(samples::withClosingBlock(4).substr(samples::head().size()));
  listing.close();
  const RunResult result = session.waitForExit();

  expectCompletedRun(result, readFile(dir / "BULLETIN"));
  EXPECT_EQ(result.output.find("typed"), std::string::npos);
  EXPECT_TRUE(echoes(session.terminalMode()));
}

// A signal that asks the program to end finds it waiting for a slow listing:
// the lines so far reach the bulletin, the terminal gets its echo and colour
// back, the usage text shows, and the program dies by that same signal.
class StopSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(StopSignalTest, EndsTheRunCleanlyAndThenDiesByIt) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  const int stopSignal = GetParam();
  const TempDirectory dir;
  ListingPipe listing(dir / "QUERNAL.TXT");
  PtySession session(vorlantAtTerminal(dir, {"QUERNAL.TXT", "BULLETIN"}));
  ASSERT_NO_FATAL_FAILURE(startRunWaitingForMore(session, listing, samples::head()));
  ASSERT_FALSE(echoes(session.terminalMode()));

  session.sendSignal(stopSignal);
  const RunResult result = session.waitForExit();
  const ScreenGrid screen = screenOf(result.output);

  EXPECT_EQ(result.terminatingSignal, stopSignal);
  EXPECT_FALSE(result.timedOut);
  EXPECT_TRUE(echoes(session.terminalMode()));
  EXPECT_TRUE(readsLines(session.terminalMode()));
  EXPECT_EQ(readFile(dir / "BULLETIN"), samples::headBulletin());
  expectBanner(screen);
  // The fourth pass was looking ahead for a fifth line.
  expectProgress(screen, '\\');
  expectUsageFrom(screen, 6);
  expectLastFrom(screen, 10, {"stopped by SIG" + std::string(sigabbrev_np(stopSignal))});
  expectCleanOutput(result.output, screen,
                    {"stopped by SIG" + std::string(sigabbrev_np(stopSignal))});
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGQUIT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// With the screen's text in a file, standard error at the terminal tells which
// signal stopped the run.
TEST(TerminalModeTest, StopIsToldWhenTheOutputGoesElsewhere) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  const TempDirectory dir;
  ListingPipe listing(dir / "QUERNAL.TXT");
  Command command{.program = "/bin/sh",
                  .arguments = {"-c", "exec '" VORLANT_PROGRAM "' QUERNAL.TXT BULLETIN > OUT"}};
  command.workingDirectory = dir.path().string();
  PtySession session(command);
  ASSERT_NO_FATAL_FAILURE(startRunWaitingForMore(session, listing, samples::head()));

  session.sendSignal(SIGTERM);
  const RunResult result = session.waitForExit();

  EXPECT_EQ(result.terminatingSignal, SIGTERM);
  EXPECT_EQ(result.output, "vorlant: stopped by SIGTERM\r\n");
  EXPECT_EQ(readFile(dir / "BULLETIN"), samples::headBulletin());
}

// At a terminal, a bulletin that cannot be written out is reported and the
// program waits for one key, in single-key mode without echo, before it ends.
TEST(TerminalModeTest, CloseFailureWaitsForAKey) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  const TempDirectory dir;
  writeFile(dir / "QUERNAL.TXT", samples::head());
  PtySession session(vorlantAtTerminal(dir, {"QUERNAL.TXT", "/dev/full"}));
  ASSERT_TRUE(session.waitForOutput("Hit any key to return to system"));
  ASSERT_TRUE(waitUntilBlockedInRead(session.pid(), 0));
  EXPECT_FALSE(echoes(session.terminalMode()));
  EXPECT_FALSE(readsLines(session.terminalMode()));

  session.sendKeys("q");
  const RunResult result = session.waitForExit();
  const ScreenGrid screen = screenOf(result.output);

  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_TRUE(echoes(session.terminalMode()));
  EXPECT_TRUE(readsLines(session.terminalMode()));
  EXPECT_EQ(session.queuedInput(), 0u);
  expectBanner(screen);
  expectProgress(screen, '\\');
  EXPECT_EQ(screen.text(6), "");
  EXPECT_EQ(screen.text(7), "SYNTAX:");
  EXPECT_EQ(screen.text(8), kCommandForm);
  EXPECT_EQ(screen.text(9), "");
  EXPECT_EQ(screen.text(10), "Disk full");
  EXPECT_TRUE(screen.hasColour(10, 1, 9, 7));
  EXPECT_EQ(screen.text(11), "Hit any key to return to system");
  // Why, after the key: below the key prompt, the screen's last line.
  const std::vector<std::string> why = {
      kNoClosingBlock, "cannot write bulletin '/dev/full': No space left on device"};
  expectLastFrom(screen, 12, why);
  expectCleanOutput(result.output, screen, why);
}

// A run started in the background of a job-control shell leaves the
// terminal's mode alone (changing it would stop the job) and simply finishes.
TEST(TerminalModeTest, BackgroundRunFinishes) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  const TempDirectory dir;
  writeFile(dir / "QUERNAL.TXT", samples::withClosingBlock(4));
  Command command{.program = "/bin/sh",
                  .arguments = {"-c", "set -m; '" VORLANT_PROGRAM
                                      "' QUERNAL.TXT BULLETIN & wait $!; echo status=$?"}};
  command.workingDirectory = dir.path().string();
  command.addEnvironment = {{"TERM", "xterm"}};
  command.timeout = std::chrono::seconds(10);
  PtySession session(command);
  const termios before = session.terminalMode();
  const RunResult result = session.waitForExit();

  EXPECT_FALSE(result.timedOut);
  EXPECT_NE(result.output.find("status=0"), std::string::npos) << result.output;
  EXPECT_EQ(readFile(dir / "BULLETIN"), samples::withClosingBlockBulletin(4));
  EXPECT_EQ(session.terminalMode().c_lflag, before.c_lflag);
}

// A terminal that TERM does not name, or names "dumb", gets the plain lines
// that a file would (the terminal turning each line end into CR CR LF), with
// no control sequence at all.
TEST(TerminalModeTest, TerminalWithoutAUsableTermGetsPlainLines) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  struct Case {
    const char* name;
    std::optional<std::string> term;
  };
  const Case cases[] = {{"unset", std::nullopt}, {"empty", ""}, {"dumb", "dumb"}};
  for (const Case& c : cases) {
    const TempDirectory dir;
    writeFile(dir / "QUERNAL.TXT", samples::withClosingBlock(4));
    Command command = vorlantAtTerminal(dir, {"QUERNAL.TXT", "BULLETIN"});
    command.addEnvironment.clear();
    if (c.term) {
      command.addEnvironment = {{"TERM", *c.term}};
    } else {
      command.removeEnvironment = {"TERM"};
    }
    PtySession session(command);
    const RunResult result = session.waitForExit();

    std::string expected = plain::banner() + plain::passes(5) + plain::completion();
    for (std::size_t at = expected.find('\n'); at != std::string::npos;
         at = expected.find('\n', at + 2)) {
      expected.insert(at, 1, '\r');
    }
    EXPECT_EQ(result.output, expected) << c.name;
    EXPECT_EQ(result.exitStatus, 0) << c.name;
    EXPECT_EQ(readFile(dir / "BULLETIN"), samples::withClosingBlockBulletin(4)) << c.name;
  }
}

}  // namespace
}  // namespace vorlant::testing
