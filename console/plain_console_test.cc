#include "console/plain_console.h"

#include <gtest/gtest.h>

#include <string>

#include "console/terminal_console.h"
#include "tests/support/pipe_capture.h"

namespace vorlant {
namespace {

using testing::PipeCapture;

// Only the texts reach the output, each as a CR LF line, in the order written.
TEST(PlainConsoleTest, WritesTextsAsLinesAndNothingElse) {
  PipeCapture out;
  PlainConsole console(out.writeFd(), -1);
  EXPECT_FALSE(console.isDisplay());
  console.clear();
  console.setColour(15);
  console.writeLine("Vorlanth v1.0");
  console.moveTo(5, 2);
  console.setColour(14);
  console.writeLine("|");
  console.moveTo(5, 4);
  console.writeLine("");
  console.writeLine(std::string("a\x1b\x80\0z", 5));
  console.flush();
  static constexpr char kExpected[] = "Vorlanth v1.0\r\n|\r\n\r\na\x1b\x80\0z\r\n";
  EXPECT_EQ(out.take(), std::string(kExpected, sizeof kExpected - 1));
}

// Prepared items draw as their texts, each a line, as often as they are drawn.
TEST(PlainConsoleTest, DrawsPreparedItemsAsTheirLines) {
  PipeCapture out;
  PlainConsole console(out.writeFd(), -1);
  const ScreenItem items[] = {
      {5, 2, 14, "/"}, {5, 4, 12, ""}, {1, 1, 7, std::string_view("a\0z", 3)}};
  const PreparedDrawing prepared = console.prepare(items);
  console.draw(console.prepare({}));
  console.draw(prepared);
  console.writeLine("between");
  console.draw(prepared);
  console.flush();
  static constexpr char kDrawing[] = "/\r\n\r\na\0z\r\n";
  const std::string drawing(kDrawing, sizeof kDrawing - 1);
  EXPECT_EQ(out.take(), drawing + "between\r\n" + drawing);
}

// A drawing is the business of the console that prepared it: a debug build
// stops a program that hands it to another one.
TEST(PreparedDrawingDeathTest, IsDrawnOnlyByTheConsoleThatPreparedIt) {
  PipeCapture out;
  PlainConsole plain(out.writeFd(), -1);
  TerminalConsole terminal(out.writeFd(), -1);
  const ScreenItem items[] = {{5, 2, 14, "|"}};
  const PreparedDrawing onTheTerminal = terminal.prepare(items);
  EXPECT_DEBUG_DEATH(plain.draw(onTheTerminal), "preparedBy");
  EXPECT_DEBUG_DEATH(plain.draw(PreparedDrawing()), "preparedBy");
}

TEST(PlainConsoleTest, BuffersUntilFlushOrItsEnd) {
  PipeCapture out;
  {
    PlainConsole console(out.writeFd(), -1);
    for (int i = 0; i < 100; ++i) console.writeLine("Converting QUERNAL.TXT to bulletin");
    EXPECT_EQ(out.take(), "");
    console.flush();
    EXPECT_EQ(out.take().size(), 100u * 36u);
    console.writeLine("SYNTAX:");
  }
  EXPECT_EQ(out.take(), "SYNTAX:\r\n");
}

}  // namespace
}  // namespace vorlant
