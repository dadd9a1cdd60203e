#pragma once

#include "console/console.h"

namespace vorlant {

// Output that is not a display (a file, a pipe, a dumb terminal): every text
// becomes a line ending in CR LF, in the order written. Clearing and colours
// leave nothing in it.
class PlainConsole final : public BufferedConsole {
 public:
  // `keyboardFd` is the terminal to wait on for a key, or -1 for none.
  PlainConsole(int outputFd, int keyboardFd);

  void clear() override {}
  void setColour(int) override {}
  bool isDisplay() const noexcept override { return false; }

 private:
  // The items' texts as lines: the progress line is drawn this way for every
  // listing line, many of them as one copy.
  std::string outputOf(std::span<const ScreenItem> items) const override;
};

}  // namespace vorlant
