/*
 * Draws items as bare CR LF lines: row, column and colour are dropped, and no items give an empty
 * string.
 */
#include "console/plain_console.h"

namespace vorlant {

PlainConsole::PlainConsole(int outputFd, int keyboardFd)
    : BufferedConsole(outputFd, OutputBuffer::kDefaultCapacity, keyboardFd) {}

std::string PlainConsole::outputOf(std::span<const ScreenItem> items) const {
  std::string output;
  for (const ScreenItem& item : items) output.append(item.text).append(kLineEnd);
  return output;
}

}  // namespace vorlant
