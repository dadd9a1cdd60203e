#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorlant::testing {

// A model of a colour terminal's screen, fed with the bytes a program wrote to
// it: a grid of cells, each a character and the PC palette number of its
// foreground (kDefaultColour where the terminal's own default applies).
//
// It understands what a text-mode program of this kind sends: ESC[H (home),
// ESC[2J (clear), ESC[row;colH (move), SGR 30-37, 90-97, 39 and 0 (foreground
// only), CR, LF (scrolling at the bottom) and printable bytes, which wrap at the
// right edge. Any other control byte or sequence is kept in unknown() so that a
// test can insist on there being none.
class ScreenGrid {
 public:
  static constexpr int kDefaultColour = -1;

  struct Cell {
    char character = ' ';
    int colour = kDefaultColour;
  };

  ScreenGrid(int rows = 25, int columns = 80);

  void feed(std::string_view bytes);

  // Rows and columns are counted from 1.
  const Cell& at(int row, int column) const;
  // The characters of `row`, without the blanks at its end.
  std::string text(int row) const;
  // The characters from `column` for `length` cells.
  std::string text(int row, int column, int length) const;
  // True when every cell from `column` for `length` cells has `colour`.
  bool hasColour(int row, int column, int length, int colour) const;

  int cursorRow() const noexcept { return row_; }
  int cursorColumn() const noexcept { return column_; }
  int colour() const noexcept { return colour_; }
  const std::vector<std::string>& unknown() const noexcept { return unknown_; }

 private:
  void put(char c);
  void lineFeed();
  void clear();
  // Handles the sequence after ESC [; returns the bytes it used.
  std::size_t controlSequence(std::string_view rest);
  void selectGraphicRendition(const std::vector<int>& parameters, std::string_view sequence);

  int rows_;
  int columns_;
  std::vector<Cell> cells_;
  int row_ = 1;
  int column_ = 1;
  int colour_ = kDefaultColour;
  std::string pending_;  // an escape sequence cut off at the end of a feed
  std::vector<std::string> unknown_;
};

}  // namespace vorlant::testing
