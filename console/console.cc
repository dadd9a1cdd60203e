#include "console/console.h"

#include <cassert>

#include "console/terminal_mode_guard.h"

namespace vorlant {

void Console::draw(const PreparedDrawing& drawing) {
  assert(drawing.preparedBy_ == this);
  writePrepared(drawing.output_);
}

std::size_t Console::drawsHeld(const PreparedDrawing& drawing) const noexcept {
  assert(drawing.preparedBy_ == this);
  // A drawing of nothing is not worth putting off.
  return drawing.output_.empty() ? 0 : roomLeft() / drawing.output_.size();
}

void Console::waitForKey(std::string_view prompt) {
  if (keyboardFd_ < 0) return;
  writeLine(prompt);
  flush();
  waitForKeyPress(keyboardFd_);
}

}  // namespace vorlant
