#include "console/console.h"

#include <cassert>

#include "console/terminal_mode_guard.h"

namespace vorlant {

void Console::draw(const PreparedDrawing& drawing) {
  assert(drawing.preparedBy_ == this);
  writePrepared(drawing.output_);
}

void Console::waitForKey(std::string_view prompt) {
  if (keyboardFd_ < 0) return;
  writeLine(prompt);
  flush();
  waitForKeyPress(keyboardFd_);
}

}  // namespace vorlant
