/*
 * Feeds byte strings to a ScreenGrid and checks the cells, the cursor and the list of unknown
 * sequences. A table covers drawing, colours and cursor moves on the default grid, while separate
 * tests cover sequences split between feeds, scrolling and unsupported input. Every case starts
 * from a new grid, so no cursor or colour carries over.
 */
#include "tests/end_to_end/screen_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlant::testing {
namespace {

TEST(ScreenGridTest, DrawsTextWhereTheCursorIsInTheCurrentColour) {
  struct Case {
    const char* name;
    std::string bytes;
    int row, column;
    std::string text;
    int colour;
    int cursorRow, cursorColumn;
  };
  // The expected cursor is just past the last character drawn: "xy" from column 4 leaves it at 6.
  // In the clear case it stays at column 4, since clearing blanks the cells without moving it.
  const Case cases[] = {
      {"plain line", "abc\r\n", 1, 1, "abc", ScreenGrid::kDefaultColour, 2, 1},
      {"move", "\x1b[5;4Hxy", 5, 4, "xy", ScreenGrid::kDefaultColour, 5, 6},
      {"home", "zz\x1b[Hq", 1, 1, "qz", ScreenGrid::kDefaultColour, 1, 2},
      {"bright colour", "\x1b[96mcyan", 1, 1, "cyan", 11, 1, 5},
      {"dark colour", "\x1b[34mblue", 1, 1, "blue", 1, 1, 5},
      {"default again", "\x1b[91m\x1b[39mX", 1, 1, "X", ScreenGrid::kDefaultColour, 1, 2},
      {"reset", "\x1b[91m\x1b[mX", 1, 1, "X", ScreenGrid::kDefaultColour, 1, 2},
      {"clear", "abc\x1b[2J", 1, 1, "   ", ScreenGrid::kDefaultColour, 1, 4},
      {"line feed keeps column", "ab\ncd", 2, 3, "cd", ScreenGrid::kDefaultColour, 2, 5},
      {"wraps", std::string(80, '.') + "w", 2, 1, "w", ScreenGrid::kDefaultColour, 2, 2},
  };
  for (const Case& c : cases) {
    ScreenGrid grid;
    grid.feed(c.bytes);
    EXPECT_EQ(grid.text(c.row, c.column, static_cast<int>(c.text.size())), c.text) << c.name;
    EXPECT_TRUE(grid.hasColour(c.row, c.column, static_cast<int>(c.text.size()), c.colour))
        << c.name;
    EXPECT_EQ(grid.cursorRow(), c.cursorRow) << c.name;
    EXPECT_EQ(grid.cursorColumn(), c.cursorColumn) << c.name;
    EXPECT_TRUE(grid.unknown().empty()) << c.name;
  }
}

TEST(ScreenGridTest, SequencesMaySpanFeeds) {
  ScreenGrid grid;
  // The cuts fall after ESC, after the [ and inside numbers. Joined, the pieces move to row 3,
  // column 10 and set code 92, which is palette number 10.
  for (const char* piece : {"\x1b", "[", "3", ";1", "0H\x1b[9", "2m", "ok"}) grid.feed(piece);
  EXPECT_EQ(grid.text(3, 10, 2), "ok");
  EXPECT_TRUE(grid.hasColour(3, 10, 2, 10));
  EXPECT_TRUE(grid.unknown().empty());
}

TEST(ScreenGridTest, ScrollsAtTheBottom) {
  ScreenGrid grid(3, 10);
  // On three rows the third line feed scrolls "one" out.
  grid.feed("one\r\ntwo\r\nthree\r\nfour");
  EXPECT_EQ(grid.text(1), "two");
  EXPECT_EQ(grid.text(2), "three");
  EXPECT_EQ(grid.text(3), "four");
}

TEST(ScreenGridTest, KeepsWhatItDoesNotUnderstand) {
  ScreenGrid grid;
  // The literal is split before the c, a hex digit that would otherwise be read as part of the
  // \x1b escape.
  grid.feed(
      "\x1b[41m\x1b[2K\x1b"
      "c\x07\x1b[1;2;3H");
  EXPECT_EQ(grid.unknown(), (std::vector<std::string>{"\x1b[41m", "\x1b[2K",
                                                      "\x1b"
                                                      "c",
                                                      "\x07", "\x1b[1;2;3H"}));
}

}  // namespace
}  // namespace vorlant::testing
