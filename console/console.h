#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "system/output_buffer.h"

namespace vorlant {

class Console;

// A text drawn as a line at a place on the screen, in a PC palette colour.
struct ScreenItem {
  int row;
  int column;
  int paletteNumber;
  std::string_view text;
};

// Frames of screen items that one console prepared for drawing them again and
// again, such as the progress line in each of its states. What it holds is
// that console's own business: only the console that prepared it can draw it.
class PreparedDrawing {
 public:
  // A placeholder for what prepare() makes; no console draws it.
  PreparedDrawing() = default;

 private:
  friend class Console;

  [[maybe_unused]] const Console* preparedBy_ = nullptr;  // checked in debug builds
  // The frames in turn, the whole turn repeated to make long stretches of
  // frames one copy each; frame i of the ring begins at starts_[i].
  std::string ring_;
  std::vector<std::size_t> starts_;
  std::size_t frames_ = 0;
  std::size_t largestFrame_ = 0;
};

// The text screen the run draws on: 16 PC palette colours and a cursor
// addressed by row and column, both counted from 1. The background is never
// set. Output is buffered; failures to deliver it throw std::system_error.
class Console {
 public:
  virtual ~Console() = default;

  virtual void clear() = 0;
  virtual void setColour(int paletteNumber) = 0;
  // Writes `text` and a line end, which leaves the cursor on column 1 of the
  // next row.
  virtual void writeLine(std::string_view text) = 0;

  // Prepares `items`, split in `frames` frames of as many items each, for
  // draw(), which draws each item of a frame in turn in its place and colour
  // as a line.
  PreparedDrawing prepare(std::span<const ScreenItem> items, std::size_t frames = 1) const;
  // Draws `count` frames of `drawing` one after another, from frame `first`
  // on and back to the first after the last. Returns how many frames more
  // the console can hold before it has to deliver what it holds, which lets
  // a caller put off frames and draw them in one go without changing when
  // output is delivered; 0 when it delivers each drawing as it comes.
  std::size_t draw(const PreparedDrawing& drawing, std::size_t first = 0, std::size_t count = 1);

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
  // Puts out prepared output; returns how many bytes more fit before output
  // is delivered.
  virtual std::size_t writePrepared(std::string_view output) = 0;

  int keyboardFd_;
};

// The failure to deliver a console's output.
class ScreenError : public std::system_error {
 public:
  explicit ScreenError(std::error_code code) : std::system_error(code, "standard output") {}
};

// A console that writes to a descriptor through a buffer, the tail that the
// plain and the terminal console share. Failures to deliver throw ScreenError.
class BufferedConsole : public Console {
 public:
  void writeLine(std::string_view text) override;
  void flush() override;

 protected:
  BufferedConsole(int outputFd, std::size_t bufferSize, int keyboardFd);
  // Writes out what is buffered, quietly: only reached when the run could not
  // flush itself, with nowhere left to report a failure.
  ~BufferedConsole() override;

  static constexpr std::string_view kLineEnd = "\r\n";
  // Puts `bytes` in the buffer, which is written out when full.
  void put(std::string_view bytes);

 private:
  std::size_t writePrepared(std::string_view output) override;

  OutputBuffer out_;
};

}  // namespace vorlant
