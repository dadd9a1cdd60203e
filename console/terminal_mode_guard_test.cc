#include "console/terminal_mode_guard.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "tests/support/pipe_capture.h"
#include "tests/support/pseudo_terminal.h"

namespace vorlant {
namespace {

using testing::PipeCapture;
using testing::PseudoTerminal;

tcflag_t localFlags(int fd) {
  termios mode{};
  EXPECT_EQ(::tcgetattr(fd, &mode), 0);
  return mode.c_lflag;
}

TEST(TerminalModeGuardTest, TurnsTheGivenFlagsOffAndPutsTheModeBack) {
  struct Case {
    tcflag_t off;
  };
  for (const Case c : {Case{ECHO}, Case{ECHO | ICANON}}) {
    PseudoTerminal terminal;
    const tcflag_t before = localFlags(terminal.terminal());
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
  PseudoTerminal terminal;
  terminal.type("ab");
  {
    const TerminalModeGuard noEcho(terminal.terminal(), ECHO);
    terminal.type("c");
  }
  terminal.type("\n");
  EXPECT_EQ(terminal.readTypedLine(), "abc\n");
}

TEST(TerminalModeGuardTest, DoesNothingForWhatIsNotATerminal) {
  PipeCapture pipe;
  const TerminalModeGuard guard(pipe.writeFd(), ECHO);
  EXPECT_FALSE(guard.active());
}

TEST(WaitForKeyPressTest, ConsumesExactlyOneKeyAndRestoresLineMode) {
  PseudoTerminal terminal;
  const tcflag_t before = localFlags(terminal.terminal());
  terminal.type("xy");
  waitForKeyPress(terminal.terminal());
  EXPECT_EQ(localFlags(terminal.terminal()), before);
  terminal.type("\n");
  EXPECT_EQ(terminal.readTypedLine(), "y\n");
}

}  // namespace
}  // namespace vorlant
