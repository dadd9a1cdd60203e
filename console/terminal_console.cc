#include "console/terminal_console.h"

#include <array>
#include <charconv>

#include "console/terminal_mode_guard.h"

namespace vorlant {
namespace {

// SGR foreground codes in PC palette order. The PC palette puts blue before
// red, the terminal's puts red first.
constexpr std::array<int, 16> kForegroundCodes{30, 34, 32, 36, 31, 35, 33, 37,
                                               90, 94, 92, 96, 91, 95, 93, 97};

constexpr std::string_view kDefaultForeground = "\x1b[39m";

// Appends the decimal digits of `value` to `out`; returns one past the last.
char* appendNumber(char* out, int value) {
  return std::to_chars(out, out + 11, value).ptr;
}

}  // namespace

TerminalConsole::TerminalConsole(int outputFd, int keyboardFd)
    : out_(outputFd, 16 * 1024), keyboardFd_(keyboardFd) {}

TerminalConsole::~TerminalConsole() {
  try {
    out_.append(kDefaultForeground);
    out_.flush();
  } catch (const std::system_error&) {
    // The terminal is gone; there is nothing left to restore.
  }
}

void TerminalConsole::clear() { out_.append("\x1b[H\x1b[2J"); }

void TerminalConsole::setColour(int paletteNumber) {
  char sequence[16] = "\x1b[";
  char* end = appendNumber(sequence + 2, kForegroundCodes.at(static_cast<std::size_t>(paletteNumber)));
  *end++ = 'm';
  out_.append({sequence, static_cast<std::size_t>(end - sequence)});
}

void TerminalConsole::moveTo(int row, int column) {
  char sequence[32] = "\x1b[";
  char* end = appendNumber(sequence + 2, row);
  *end++ = ';';
  end = appendNumber(end, column);
  *end++ = 'H';
  out_.append({sequence, static_cast<std::size_t>(end - sequence)});
}

void TerminalConsole::waitForKey(std::string_view prompt) {
  if (keyboardFd_ < 0) return;
  writeLine(prompt);
  flush();
  waitForKeyPress(keyboardFd_);
}

}  // namespace vorlant
