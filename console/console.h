#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlant {

// A text drawn as a line at a place on the screen, in a PC palette colour.
struct ScreenItem {
  int row;
  int column;
  int paletteNumber;
  std::string_view text;
};

// Screen items composed by a console for drawing them on it again and again,
// such as the progress line in each of its states. A console that can tell
// at once what drawing them writes keeps those bytes in `output`.
struct ComposedItems {
  std::vector<ScreenItem> items;
  std::string output;
};

// The text screen the run draws on: 16 PC palette colours and a cursor
// addressed by row and column, both counted from 1. The background is never
// set. Output is buffered; failures to deliver it throw std::system_error.
class Console {
 public:
  virtual ~Console() = default;

  virtual void clear() = 0;
  virtual void setColour(int paletteNumber) = 0;
  virtual void moveTo(int row, int column) = 0;
  // Writes `text` and a line end, which leaves the cursor on column 1 of the
  // next row.
  virtual void writeLine(std::string_view text) = 0;
  // Moves, sets the colour and writes the line: one screen item drawn in its
  // place. A console that keeps neither places nor colours may write the line
  // alone, since the calls before it would leave nothing.
  virtual void writeLineAt(int row, int column, int paletteNumber, std::string_view text) {
    moveTo(row, column);
    setColour(paletteNumber);
    writeLine(text);
  }
  // Composes `items` for drawComposed(); their texts must outlive the result.
  virtual ComposedItems compose(std::span<const ScreenItem> items) const {
    return {{items.begin(), items.end()}, {}};
  }
  // Draws what compose() made on this console, as writeLineAt() would draw
  // each item in turn.
  virtual void drawComposed(const ComposedItems& composed) {
    for (const ScreenItem& item : composed.items) {
      writeLineAt(item.row, item.column, item.paletteNumber, item.text);
    }
  }
  // Delivers everything written so far.
  virtual void flush() = 0;

  // True for a display, where each redraw replaces the one before it, so a
  // redraw nobody could see may be skipped. False for a plain output, which
  // keeps every line.
  virtual bool isDisplay() const noexcept = 0;

  // When a person is at the keyboard in front of a display, writes `prompt`
  // as a line and waits for one key; otherwise does nothing.
  virtual void waitForKey(std::string_view prompt) = 0;
};

}  // namespace vorlant
