/*
 * Compares the exact bytes a TerminalConsole sends, with a pipe in place of the screen. Output
 * stays in the console's buffer until a flush or its end, so the tests flush before they look, and
 * bytes once taken from the pipe do not show up again. The keyboard is -1 throughout, so nothing
 * here waits for a key.
 */
#include "console/terminal_console.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "tests/support/ignore_sigpipe.h"
#include "tests/support/pipe_capture.h"

namespace vorlant {
namespace {

using testing::PipeCapture;

// The terminal's foreground code for each PC palette number: the PC order
// puts blue before red, the terminal's puts red first.
TEST(TerminalConsoleTest, MapsEveryPaletteNumberToTheTerminalsForeground) {
  const std::string expected[16] = {"30", "34", "32", "36", "31", "35", "33", "37",
                                    "90", "94", "92", "96", "91", "95", "93", "97"};
  PipeCapture screen;
  TerminalConsole console(screen.writeFd(), -1);
  for (int palette = 0; palette < 16; ++palette) {
    console.setColour(palette);
    console.flush();
    EXPECT_EQ(screen.take(), "\x1b[" + expected[palette] + "m") << "palette " << palette;
  }
}

TEST(TerminalConsoleTest, DrawsWithAnsiSequences) {
  struct Case {
    const char* name;
    void (*draw)(Console&);
    std::string bytes;
  };
  const Case cases[] = {
      {"clear", [](Console& c) { c.clear(); }, "\x1b[H\x1b[2J"},
      {"colour", [](Console& c) { c.setColour(1); }, "\x1b[34m"},
      {"line", [](Console& c) { c.writeLine("SYNTAX:"); }, "SYNTAX:\r\n"},
      {"empty line", [](Console& c) { c.writeLine(""); }, "\r\n"},
      {"raw bytes", [](Console& c) { c.writeLine(std::string("\x80\xff\x01", 3)); },
       "\x80\xff\x01\r\n"},
      {"sequence",
       [](Console& c) {
         c.setColour(12);
         c.writeLine("Converting");
       },
       "\x1b[91mConverting\r\n"},
      {"one item prepared",
       [](Console& c) {
         // Row, column, palette number, text: the move comes out as 25;80, row first, and palette
         // 12 as code 91.
         const ScreenItem items[] = {{25, 80, 12, "Converting"}};
         c.draw(c.prepare(items));
       },
       "\x1b[25;80H\x1b[91mConverting\r\n"},
      {"nothing prepared", [](Console& c) { c.draw(c.prepare({})); }, ""},
      {"prepared items drawn twice",
       [](Console& c) {
         const ScreenItem items[] = {{5, 2, 14, "|"}, {5, 4, 12, "Converting"}};
         const PreparedDrawing drawing = c.prepare(items);
         c.draw(drawing);
         c.draw(drawing);
       },
       "\x1b[5;2H\x1b[93m|\r\n\x1b[5;4H\x1b[91mConverting\r\n"
       "\x1b[5;2H\x1b[93m|\r\n\x1b[5;4H\x1b[91mConverting\r\n"},
      {"frames in turn",
       [](Console& c) {
         // Two frames of one item each. Starting at frame 1 and drawing three wraps round: 1, 2
         // and 3 draw frames 1, 0 and 1, so "/", "|", "/".
         const ScreenItem items[] = {{5, 2, 14, "|"}, {5, 2, 14, "/"}};
         c.draw(c.prepare(items, 2), 1, 3);
       },
       "\x1b[5;2H\x1b[93m/\r\n\x1b[5;2H\x1b[93m|\r\n\x1b[5;2H\x1b[93m/\r\n"},
  };
  for (const Case& c : cases) {
    // Declared before the console so that it outlives it: the console's destructor still writes
    // the default colour to this pipe. The bytes are taken before that, which is why no case lists
    // that sequence.
    PipeCapture screen;
    TerminalConsole console(screen.writeFd(), -1);
    c.draw(console);
    console.flush();
    EXPECT_EQ(screen.take(), c.bytes) << c.name;
  }
}

TEST(TerminalConsoleTest, BuffersUntilFlushAndRestoresTheForegroundWhenItGoes) {
  PipeCapture screen;
  {
    TerminalConsole console(screen.writeFd(), -1);
    EXPECT_TRUE(console.isDisplay());
    console.setColour(10);
    console.writeLine(" Done!");
    EXPECT_EQ(screen.take(), "");
    console.flush();
    EXPECT_EQ(screen.take(), "\x1b[92m Done!\r\n");
    console.writeLine("left over");
  }
  // The unflushed line is not lost. The destructor puts the default colour behind it in the
  // buffer, and both go out together, text first.
  EXPECT_EQ(screen.take(), "left over\r\n\x1b[39m");
}

TEST(TerminalConsoleTest, FailedFlushThrowsAndTheDestructorStaysQuiet) {
  // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process before
  // the write can report EPIPE.
  const testing::IgnoreSigpipe ignoreSigpipe;
  // Lives outside the block so that it is checked after the destructor has run; an exception
  // leaving the destructor would end the test program.
  std::optional<std::error_code> failure;
  {
    PipeCapture screen;
    screen.closeReadEnd();
    TerminalConsole console(screen.writeFd(), -1);
    console.writeLine("nobody reads this");
    try {
      console.flush();
    } catch (const std::system_error& error) {
      failure = error.code();
    }
  }
  EXPECT_EQ(failure, std::error_code(EPIPE, std::generic_category()));
}

}  // namespace
}  // namespace vorlant
