#include "console/plain_console.h"

#include <gtest/gtest.h>

#include <string>

#include "console/terminal_console.h"
#include "system/file_access.h"
#include "system/file_descriptor.h"
#include "system/output_buffer.h"
#include "tests/support/pipe_capture.h"
#include "tests/support/temp_directory.h"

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
  console.setColour(14);
  console.writeLine("|");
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

// Frames are drawn in turn from any of them, however many in one call, and
// the frames the console says it can still hold are delivered with the next
// one past them, not before.
TEST(PlainConsoleTest, DrawsFramesInTurnAndTellsHowManyMoreItHolds) {
  const ScreenItem items[] = {{5, 2, 14, "|"},  {5, 4, 12, "ab"}, {5, 2, 14, "/"},
                              {5, 4, 12, "ab"}, {5, 2, 14, "-"},  {5, 4, 12, "ab"}};
  const std::string frames[] = {"|\r\nab\r\n", "/\r\nab\r\n", "-\r\nab\r\n"};
  constexpr std::size_t kCapacity = OutputBuffer::kDefaultCapacity;
  for (const std::size_t count : {1, 2, 7, 1000, 20000}) {
    const testing::TempDirectory directory;
    const std::string path = directory / "screen";
    const FileDescriptor file = openForWriting(path);
    ASSERT_TRUE(file.isOpen());
    const auto delivered = [&path] { return testing::readFile(path).size(); };
    std::string expected;
    PlainConsole console(file.get(), -1);
    const PreparedDrawing drawing = console.prepare(items, 3);
    const std::size_t held = console.draw(drawing, 2, count);
    for (std::size_t frame = 2; frame < 2 + count; ++frame) expected += frames[frame % 3];
    EXPECT_EQ(delivered(), expected.size() / kCapacity * kCapacity) << count;
    EXPECT_EQ(held, (kCapacity - expected.size() % kCapacity) / frames[0].size()) << count;
    const std::size_t deliveredBefore = delivered();
    EXPECT_EQ(console.draw(drawing, 0, held), 0U) << count;
    EXPECT_EQ(delivered(), deliveredBefore) << count;
    console.draw(drawing, held, 1);
    EXPECT_EQ(delivered(), deliveredBefore + kCapacity) << count;
    for (std::size_t frame = 0; frame <= held; ++frame) expected += frames[frame % 3];
    console.flush();
    EXPECT_EQ(testing::readFile(path), expected) << count;
  }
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
