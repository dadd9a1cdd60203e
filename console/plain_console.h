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
  void writeLine(std::string_view text) override;
  void flush() override { out_.flush(); }
  bool isDisplay() const noexcept override { return false; }

 private:
  // The items' texts as lines: the progress line is drawn this way for every
  // listing line, as one copy.
  std::string outputOf(std::span<const ScreenItem> items) const override;
  void writePrepared(std::string_view output) override { out_.append(output); }
  std::size_t roomLeft() const noexcept override {
    return const_cast<OutputBuffer&>(out_).reserve(0).size();
  }

  OutputBuffer out_;
};

}  // namespace vorlant
