#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/plain_console.h"
#include "console/terminal_console.h"
#include "tests/support/pipe_capture.h"
#include "tests/support/pseudo_terminal.h"

namespace vorlant {
namespace {

using testing::PipeCapture;
using testing::PseudoTerminal;

std::unique_ptr<Console> makeConsole(bool display, int outputFd, int keyboardFd) {
  if (display) return std::make_unique<TerminalConsole>(outputFd, keyboardFd);
  return std::make_unique<PlainConsole>(outputFd, keyboardFd);
}

// Given a keyboard, both faces show the prompt as a line and take one key,
// all of it: a cursor key's sequence does not reach whoever reads next.
TEST(ConsoleWaitForKeyTest, ShowsThePromptAndTakesOneKey) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  for (const bool display : {false, true}) {
    PipeCapture screen;
    PseudoTerminal keyboard;
    keyboard.type("\x1b[A");
    {
      const std::unique_ptr<Console> console =
          makeConsole(display, screen.writeFd(), keyboard.terminal());
      console->waitForKey("Hit any key to return to system");
      EXPECT_EQ(screen.take(), "Hit any key to return to system\r\n") << display;
    }
    keyboard.type("z\n");
    EXPECT_EQ(keyboard.readTypedLine(), "z\n") << display;
  }
}

// Without one (a script, a pipe, CI), neither writes the prompt nor waits.
TEST(ConsoleWaitForKeyTest, WithoutAKeyboardDoesNothing) {
  for (const bool display : {false, true}) {
    PipeCapture screen;
    const std::unique_ptr<Console> console = makeConsole(display, screen.writeFd(), -1);
    console->waitForKey("Hit any key to return to system");
    console->flush();
    EXPECT_EQ(screen.take(), "") << display;
  }
}

}  // namespace
}  // namespace vorlant
