#pragma once

#include "console/console.h"
#include "system/output_buffer.h"

namespace vorlant {

// Output that is not a display (a file, a pipe, a dumb terminal): every text
// becomes a line ending in CR LF, in the order written. Clearing, moves and
// colours leave nothing in it.
class PlainConsole final : public Console {
 public:
  // `keyboardFd` is the terminal to wait on for a key, or -1 for none.
  PlainConsole(int outputFd, int keyboardFd);
  ~PlainConsole() override;

  void clear() override {}
  void setColour(int) override {}
  void moveTo(int, int) override {}
  void writeLine(std::string_view text) override {
    out_.append(text);
    out_.append("\r\n");
  }
  // One call where three would do the same.
  void writeLineAt(int, int, int, std::string_view text) override { writeLine(text); }
  // The items' texts as lines, so that drawing them again is one copy: the
  // progress line is drawn this way for every listing line.
  ComposedItems compose(std::span<const ScreenItem> items) const override;
  void drawComposed(const ComposedItems& composed) override { out_.append(composed.output); }
  void flush() override { out_.flush(); }
  bool isDisplay() const noexcept override { return false; }
  void waitForKey(std::string_view prompt) override;

 private:
  OutputBuffer out_;
  int keyboardFd_;
};

}  // namespace vorlant
