/*
 * Runs the guard and the key wait against a pseudo-terminal, which lets a test play the person
 * typing and then read what is left in the terminal's input. The flags are compared before, during
 * and after a guard's life, with inner blocks ending that life early enough to look at the result.
 * The tests that need a pseudo-terminal are skipped where there is none.
 */
#include "console/terminal_mode_guard.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "console/key_wait.h"
#include "tests/support/pipe_capture.h"
#include "tests/support/pseudo_terminal.h"

namespace vorlant {
namespace {

using testing::PipeCapture;
using testing::PseudoTerminal;

// A failed query is recorded as a test failure and yields 0, as the mode starts zeroed.
tcflag_t localFlags(int fd) {
  termios mode{};
  EXPECT_EQ(::tcgetattr(fd, &mode), 0);
  return mode.c_lflag;
}

TEST(TerminalModeGuardTest, TurnsTheGivenFlagsOffAndPutsTheModeBack) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  struct Case {
    tcflag_t off;
  };
  for (const Case c : {Case{ECHO}, Case{ECHO | ICANON}}) {
    PseudoTerminal terminal;
    const tcflag_t before = localFlags(terminal.terminal());
    // Both flags must be on to begin with, or turning them off would prove nothing.
    ASSERT_NE(before & ECHO, 0u);
    ASSERT_NE(before & ICANON, 0u);
    {
      const TerminalModeGuard guard(terminal.terminal(), c.off);
      EXPECT_TRUE(guard.active());
      EXPECT_EQ(localFlags(terminal.terminal()), before & ~c.off) << c.off;
    }
    EXPECT_EQ(localFlags(terminal.terminal()), before) << c.off;
  }
}

TEST(TerminalModeGuardTest, KeepsKeysTypedBeforeAndDuringIt) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  PseudoTerminal terminal;
  terminal.type("ab");
  {
    // ICANON stays on, so the terminal keeps collecting one line across the guard's whole life.
    const TerminalModeGuard noEcho(terminal.terminal(), ECHO);
    terminal.type("c");
  }
  terminal.type("\n");
  // A mode change that discarded input would lose "ab" as the guard is made, or "abc" as it goes.
  EXPECT_EQ(terminal.readTypedLine(), "abc\n");
}

TEST(TerminalModeGuardTest, DoesNothingForWhatIsNotATerminal) {
  PipeCapture pipe;
  // tcgetattr() fails on a pipe, so the guard stays inactive and its destructor changes nothing.
  const TerminalModeGuard guard(pipe.writeFd(), ECHO);
  EXPECT_FALSE(guard.active());
}

// The whole key, however many bytes it sends, and a paste as a whole: none
// of it is left for whoever reads the terminal next. What is typed later is.
TEST(WaitForKeyPressTest, ConsumesTheWholeKeyAndRestoresLineMode) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  struct Case {
    const char* name;
    std::string keys;
  };
  const Case cases[] = {
      {"letter", "x"},
      {"cursor key", "\x1b[A"},
      {"function key", "\x1bOP"},
      {"function key with modifiers", "\x1b[15;5~"},
      {"pasted text", "echo pasted; rm -rf something\n"},
  };
  for (const Case& c : cases) {
    PseudoTerminal terminal;
    const tcflag_t before = localFlags(terminal.terminal());
    // Queued before the wait, which blocks this thread; the switch to single keys must keep them
    // and hand them over without a newline.
    terminal.type(c.keys);
    waitForKeyPress(terminal.terminal());
    EXPECT_EQ(localFlags(terminal.terminal()), before) << c.name;
    // Typed only once the wait has returned: bytes that follow within 50 ms would be swallowed as
    // part of the same key.
    terminal.type("later\n");
    EXPECT_EQ(terminal.readTypedLine(), "later\n") << c.name;
  }
}

// The guards alive are put back last first, which leaves the mode found
// before the first, and turned off again first first.
TEST(TerminalModeGuardTest, AllGuardsAliveAreRestoredAndReappliedTogether) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  PseudoTerminal terminal;
  const tcflag_t before = localFlags(terminal.terminal());
  {
    const TerminalModeGuard noEcho(terminal.terminal(), ECHO);
    // The mode this one saves already has ECHO off. Restoring it after the first guard would
    // therefore leave ECHO off, so it has to be restored first.
    const TerminalModeGuard singleKeys(terminal.terminal(), ICANON);
    ASSERT_EQ(localFlags(terminal.terminal()), before & ~(ECHO | ICANON));
    TerminalModeGuard::restoreAll();
    EXPECT_EQ(localFlags(terminal.terminal()), before);
    TerminalModeGuard::reapplyAll();
    EXPECT_EQ(localFlags(terminal.terminal()), before & ~(ECHO | ICANON));
  }
  EXPECT_EQ(localFlags(terminal.terminal()), before);
  // No guard is alive: nothing is touched.
  termios mode{};
  ASSERT_EQ(::tcgetattr(terminal.terminal(), &mode), 0);
  // ECHO is turned off by hand so that a guard still listed would give itself away by turning it
  // back on.
  mode.c_lflag &= ~ECHO;
  ASSERT_EQ(::tcsetattr(terminal.terminal(), TCSANOW, &mode), 0);
  TerminalModeGuard::restoreAll();
  TerminalModeGuard::reapplyAll();
  EXPECT_EQ(localFlags(terminal.terminal()), before & ~ECHO);
}

}  // namespace
}  // namespace vorlant
