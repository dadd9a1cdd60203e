// Runs the built program as a job of an interactive shell at a terminal (a
// pseudo-terminal the test types into), under dash, which puts nothing of
// the terminal right when a job stops, and under bash, which does: Ctrl-Z,
// then fg, bg or kill, and the key wait with keys that send more than one
// byte.

#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/end_to_end/listing_pipe.h"
#include "tests/end_to_end/listing_samples.h"
#include "tests/end_to_end/screen_grid.h"
#include "tests/run_program/run_program.h"
#include "tests/support/temp_directory.h"

namespace vorlant::testing {
namespace {

constexpr std::string_view kPrompt = "$ ";
constexpr std::string_view kRestoreForeground = "\x1b[39m";
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";

struct Shell {
  const char* name;
  std::string program;
  std::vector<std::string> arguments;
};

// Interactive, with job control, reading its commands in the terminal's own
// line mode (bash without its line editor), so that the terminal's mode at
// the prompt is what the job left or the shell put back.
const Shell kDash{"dash", "/usr/bin/dash", {"-i"}};
const Shell kBash{"bash", "/bin/bash", {"--norc", "--noprofile", "--noediting", "-i"}};

Command shellIn(const Shell& shell, const TempDirectory& dir) {
  Command command{.program = shell.program, .arguments = shell.arguments};
  command.workingDirectory = dir.path().string();
  command.addEnvironment = {{"TERM", "xterm"}, {"PS1", std::string(kPrompt)}, {"HOME", dir.path()}};
  command.removeEnvironment = {"ENV", "BASH_ENV", "PROMPT_COMMAND"};
  return command;
}

bool echoes(const termios& mode) { return (mode.c_lflag & ECHO) != 0; }
bool readsLines(const termios& mode) { return (mode.c_lflag & ICANON) != 0; }

ScreenGrid screenOf(std::string_view output) {
  ScreenGrid screen;
  screen.feed(output);
  return screen;
}

// A shell at its first prompt, with the program started on a FIFO listing as
// its foreground job, converting the sample's head and waiting for more.
class ShellJob {
 public:
  ShellJob(const Shell& shell, const TempDirectory& dir)
      : listing_(dir / "QUERNAL.TXT"), session_(shellIn(shell, dir)) {}

  // `after` follows the command, as a pipe its output goes through.
  void start(const std::string& after = "") {
    ASSERT_TRUE(session_.waitForOutput(kPrompt)) << session_.output();
    session_.sendKeys("'" VORLANT_PROGRAM "' QUERNAL.TXT BULLETIN" + after + "\r");
    const std::optional<pid_t> child = waitForChildOf(session_.pid(), VORLANT_PROGRAM);
    ASSERT_TRUE(child.has_value()) << "the shell started no job";
    program_ = *child;
    ASSERT_NO_FATAL_FAILURE(startRunWaitingForMore(program_, listing_, samples::head()));
    ASSERT_FALSE(echoes(session_.terminalMode()));
  }

  // Ctrl-Z; returns once the job is stopped and the shell prompts again.
  void stop() {
    const std::size_t from = session_.output().size();
    session_.sendKeys("\x1a");
    EXPECT_TRUE(waitUntilStopped(program_));
    EXPECT_TRUE(session_.waitForOutput(kPrompt, from));
  }

  // Types a command and returns once the shell prompts again.
  void type(const std::string& command) {
    const std::size_t from = session_.output().size() + command.size();
    session_.sendKeys(command + "\r");
    EXPECT_TRUE(session_.waitForOutput(kPrompt, from)) << command;
  }

  void finishListing() {
    listing_.write(samples::withClosingBlock(4).substr(samples::head().size()));
    listing_.close();
  }

  PtySession& session() { return session_; }
  pid_t program() const { return program_; }

 private:
  ListingPipe listing_;
  PtySession session_;
  pid_t program_ = -1;
};

void PrintTo(const Shell& shell, std::ostream* out) { *out << shell.name; }

class JobControlTest : public ::testing::TestWithParam<Shell> {};

// Ctrl-Z gives the terminal back as it was found before the program stops:
// the shell's line and prompt, and what is typed there, are in the
// terminal's own colour and echo as they are typed.
TEST_P(JobControlTest, CtrlZRestoresColourAndEchoBeforeTheStop) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  const TempDirectory dir;
  ShellJob job(GetParam(), dir);
  ASSERT_NO_FATAL_FAILURE(job.start());

  job.stop();
  const std::string& output = job.session().output();
  const std::size_t stopped = output.find("Stopped");
  ASSERT_NE(stopped, std::string::npos) << output;
  // Between the run's last drawing and the shell's line.
  const std::size_t lastDrawn = output.rfind("Converting QUERNAL.TXT to bulletin", stopped);
  ASSERT_NE(lastDrawn, std::string::npos);
  EXPECT_NE(output.substr(lastDrawn, stopped - lastDrawn).find(kRestoreForeground),
            std::string::npos)
      << output.substr(lastDrawn);
  EXPECT_EQ(screenOf(job.session().output()).colour(), ScreenGrid::kDefaultColour);
  EXPECT_TRUE(echoes(job.session().terminalMode()));
  EXPECT_TRUE(readsLines(job.session().terminalMode()));
  job.type("echo typed");
  EXPECT_NE(job.session().output().find("echo typed\r\ntyped\r\n"), std::string::npos);
}

// After fg the run turns echo off again and draws its whole screen afresh:
// the shell's lines are gone, and the rest of the run draws on a clean
// screen.
TEST_P(JobControlTest, FgRedrawsTheScreenAndTheRunFinishesOnIt) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  const TempDirectory dir;
  ShellJob job(GetParam(), dir);
  ASSERT_NO_FATAL_FAILURE(job.start());
  job.stop();

  const std::size_t beforeFg = job.session().output().size();
  job.session().sendKeys("fg\r");
  ASSERT_TRUE(job.session().waitUntilEchoIsOff());
  job.finishListing();
  ASSERT_TRUE(job.session().waitForOutput(kPrompt, beforeFg + 3));
  const std::string afterFg = job.session().output().substr(beforeFg);
  const ScreenGrid screen = screenOf(job.session().output());

  EXPECT_NE(afterFg.find(kClearScreen), std::string::npos) << afterFg;
  EXPECT_EQ(screen.text(1), "Vorlanth v1.0");
  EXPECT_TRUE(screen.hasColour(1, 1, 13, 15));
  EXPECT_EQ(screen.text(2), "- converts QUERNAL.TXT to an @coded bulletin");
  EXPECT_TRUE(screen.hasColour(2, 1, 44, 11));
  EXPECT_EQ(screen.text(4), "");
  EXPECT_EQ(screen.text(5), "  Done!");
  EXPECT_TRUE(screen.hasColour(5, 2, 49, 10));
  // The shell's next prompt is all that follows.
  EXPECT_EQ(screen.text(6), "$");
  for (int row = 7; row <= 25; ++row) EXPECT_EQ(screen.text(row), "") << "row " << row;
  EXPECT_TRUE(echoes(job.session().terminalMode()));
  EXPECT_EQ(readFile(dir / "BULLETIN"), samples::withClosingBlockBulletin(4));
}

// With its output in a pipe there is no screen to draw again, but the
// terminal the keys are typed at is still the program's to keep quiet: echo
// comes back at Ctrl-Z and goes again at fg.
TEST_P(JobControlTest, EchoGoesAgainAtFgWhenTheOutputIsAPipe) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  const TempDirectory dir;
  ShellJob job(GetParam(), dir);
  ASSERT_NO_FATAL_FAILURE(job.start(" | cat > OUT"));
  job.stop();
  EXPECT_TRUE(echoes(job.session().terminalMode()));

  job.session().sendKeys("fg\r");
  ASSERT_TRUE(job.session().waitUntilEchoIsOff());
  job.finishListing();
  ASSERT_TRUE(job.session().waitForOutput(kPrompt, job.session().output().size()));

  EXPECT_TRUE(echoes(job.session().terminalMode()));
  EXPECT_EQ(readFile(dir / "BULLETIN"), samples::withClosingBlockBulletin(4));
  EXPECT_TRUE(readFile(dir / "OUT").ends_with(" Done!" + std::string(43, ' ') + "\r\n"));
}

// Sent to the background, the run finishes there and leaves the terminal as
// the shell has it; killed while stopped, it leaves it as well.
TEST_P(JobControlTest, BgOrKillAfterCtrlZLeavesTheTerminalAsFound) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  for (const char* command : {"bg", "kill %1"}) {
    const TempDirectory dir;
    ShellJob job(GetParam(), dir);
    ASSERT_NO_FATAL_FAILURE(job.start());
    job.stop();

    job.type(command);
    if (std::string_view(command) == "bg") {
      job.finishListing();
      ASSERT_TRUE(job.session().waitForOutput("Done!"));
      job.type("wait");
      EXPECT_EQ(readFile(dir / "BULLETIN"), samples::withClosingBlockBulletin(4));
      job.type("echo typed");
      EXPECT_NE(job.session().output().find("echo typed\r\ntyped\r\n"), std::string::npos);
    }

    EXPECT_TRUE(echoes(job.session().terminalMode())) << command;
    EXPECT_TRUE(readsLines(job.session().terminalMode())) << command;
  }
}

INSTANTIATE_TEST_SUITE_P(Shells, JobControlTest, ::testing::Values(kDash, kBash),
                         [](const ::testing::TestParamInfo<Shell>& info) {
                           return std::string(info.param.name);
                         });

// At "Hit any key to return to system", a cursor key or a function key ends
// the wait as a whole: no part of its sequence reaches the shell's command
// line after the program.
TEST(KeyWaitAtTheShellTest, TakesTheWholeKey) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  for (const char* key : {"\x1b[A", "\x1bOP", "\x1b[15~"}) {
    const TempDirectory dir;
    writeFile(dir / "QUERNAL.TXT", samples::head());
    PtySession session(shellIn(kDash, dir));
    ASSERT_TRUE(session.waitForOutput(kPrompt));
    session.sendKeys("'" VORLANT_PROGRAM "' QUERNAL.TXT /dev/full\r");
    const std::optional<pid_t> program = waitForChildOf(session.pid(), VORLANT_PROGRAM);
    ASSERT_TRUE(program.has_value());
    ASSERT_TRUE(session.waitForOutput("Hit any key to return to system"));
    ASSERT_TRUE(waitUntilBlockedInRead(*program, 0));

    const std::size_t from = session.output().size();
    session.sendKeys(key);
    ASSERT_TRUE(session.waitForOutput(kPrompt, from));
    ASSERT_TRUE(waitUntilBlockedInRead(session.pid(), 0));
    session.sendKeys("echo typed\r");
    ASSERT_TRUE(session.waitForOutput("typed\r\n", from));
    ASSERT_TRUE(session.waitForOutput(kPrompt, session.output().find("typed\r\n", from)));
    const std::string after = session.output().substr(from);

    EXPECT_NE(after.find("echo typed\r\ntyped\r\n"), std::string::npos) << after;
    EXPECT_EQ(after.find("not found"), std::string::npos) << after;
  }
}

}  // namespace
}  // namespace vorlant::testing
