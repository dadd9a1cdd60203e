#include "console/plain_console.h"

#include <gtest/gtest.h>

#include <string>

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
  console.writeLineAt(5, 4, 12, "Converting");
  console.flush();
  static constexpr char kExpected[] = "Vorlanth v1.0\r\n|\r\n\r\na\x1b\x80\0z\r\nConverting\r\n";
  EXPECT_EQ(out.take(), std::string(kExpected, sizeof kExpected - 1));
}

// Composed items draw as their texts, each a line, as often as they are drawn.
TEST(PlainConsoleTest, DrawsComposedItemsAsTheirLines) {
  PipeCapture out;
  PlainConsole console(out.writeFd(), -1);
  const ScreenItem items[] = {
      {5, 2, 14, "/"}, {5, 4, 12, ""}, {1, 1, 7, std::string_view("a\0z", 3)}};
  const ComposedItems composed = console.compose(items);
  EXPECT_EQ(console.compose({}).output, "");
  console.drawComposed(composed);
  console.writeLine("between");
  console.drawComposed(composed);
  console.flush();
  static constexpr char kDrawing[] = "/\r\n\r\na\0z\r\n";
  const std::string drawing(kDrawing, sizeof kDrawing - 1);
  EXPECT_EQ(out.take(), drawing + "between\r\n" + drawing);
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
