#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace vorlant {

class Console;

// A text drawn as a line at a place on the screen, in a PC palette colour.
struct ScreenItem {
  int row;
  int column;
  int paletteNumber;
  std::string_view text;
};

// Screen items that one console prepared for drawing them again and again,
// such as the progress line in each of its states. What it holds is that
// console's own business: only the console that prepared it can draw it.
class PreparedDrawing {
 public:
  // A placeholder for what prepare() makes; no console draws it.
  PreparedDrawing() = default;

 private:
  friend class Console;
  PreparedDrawing(const Console* preparedBy, std::string output)
      : preparedBy_(preparedBy), output_(std::move(output)) {}

  [[maybe_unused]] const Console* preparedBy_ = nullptr;  // checked in debug builds
  std::string output_;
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

  // Prepares `items` for draw(), which then draws each in turn in its place
  // and colour, as moveTo(), setColour() and writeLine() would.
  PreparedDrawing prepare(std::span<const ScreenItem> items) const {
    return {this, outputOf(items)};
  }
  // Draws what prepare() made on this console, with one call however many
  // items it holds.
  void draw(const PreparedDrawing& drawing);
  // How many times `drawing` can be drawn before the console has to deliver
  // what it holds, which lets a caller put off drawings and make them in one
  // go without changing when output is delivered.
  std::size_t drawsHeld(const PreparedDrawing& drawing) const noexcept;

  // Delivers everything written so far.
  virtual void flush() = 0;

  // True for a display, where each redraw replaces the one before it, so a
  // redraw nobody could see may be skipped. False for a plain output, which
  // keeps every line.
  virtual bool isDisplay() const noexcept = 0;

  // When a person is at the keyboard in front of a display, writes `prompt`
  // as a line and waits for one key; otherwise does nothing.
  virtual void waitForKey(std::string_view prompt);

 protected:
  // `keyboardFd` is the terminal to wait on for a key, or -1 for none.
  explicit Console(int keyboardFd = -1) noexcept : keyboardFd_(keyboardFd) {}

 private:
  // What drawing `items` puts out, in the form writePrepared() takes.
  virtual std::string outputOf(std::span<const ScreenItem> items) const = 0;
  virtual void writePrepared(std::string_view output) = 0;
  // How many bytes of prepared output fit before output is delivered.
  virtual std::size_t roomLeft() const noexcept = 0;

  int keyboardFd_;
};

}  // namespace vorlant
