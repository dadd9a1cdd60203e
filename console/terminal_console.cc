#include "console/terminal_console.h"

#include <array>
#include <atomic>
#include <charconv>
#include <system_error>

#include "console/terminal_output.h"

namespace vorlant {
namespace {

// SGR foreground codes in PC palette order. The PC palette puts blue before
// red, the terminal's puts red first.
constexpr std::array<int, 16> kForegroundCodes{30, 34, 32, 36, 31, 35, 33, 37,
                                               90, 94, 92, 96, 91, 95, 93, 97};
constexpr std::string_view kDefaultForeground = "\x1b[39m";

// The output of the console alive at the moment, for the signal handlers; -1
// for none. Lock-free, so that a handler may read it.
std::atomic<int> screenFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// One control sequence, put together without allocating.
class Sequence {
 public:
  std::string_view view() const noexcept { return {bytes_.data(), size_}; }

  static Sequence colour(int paletteNumber) {
    Sequence sequence;
    sequence.putNumber(kForegroundCodes.at(static_cast<std::size_t>(paletteNumber)));
    sequence.put('m');
    return sequence;
  }

  static Sequence move(int row, int column) {
    Sequence sequence;
    sequence.putNumber(row);
    sequence.put(';');
    sequence.putNumber(column);
    sequence.put('H');
    return sequence;
  }

 private:
  Sequence() noexcept : bytes_{'\x1b', '['} {}
  void put(char c) noexcept { bytes_[size_++] = c; }
  void putNumber(int value) noexcept {
    size_ = static_cast<std::size_t>(
        std::to_chars(bytes_.data() + size_, bytes_.data() + bytes_.size(), value).ptr -
        bytes_.data());
  }

  // "ESC [", two numbers of up to eleven characters, a separator and a final.
  std::array<char, 32> bytes_;
  std::size_t size_ = 2;
};

}  // namespace

TerminalConsole::TerminalConsole(int outputFd, int keyboardFd)
    : BufferedConsole(outputFd, 16 * 1024, keyboardFd) {
  screenFd = outputFd;
}

TerminalConsole::~TerminalConsole() {
  screenFd = -1;
  try {
    // Written out with the rest as the buffered console goes.
    put(kDefaultForeground);
  } catch (const std::system_error&) {
    // The terminal is gone; there is nothing left to restore.
  }
}

void TerminalConsole::putDefaultColourBack() noexcept {
  const int fd = screenFd.load();
  if (fd >= 0) writeIfTakenAtOnce(fd, kDefaultForeground);
}

void TerminalConsole::restartOutput() noexcept {
  const int fd = screenFd.load();
  if (fd >= 0) restartPausedOutput(fd);
}

void TerminalConsole::clear() { put("\x1b[H\x1b[2J"); }

void TerminalConsole::setColour(int paletteNumber) { put(Sequence::colour(paletteNumber).view()); }

std::string TerminalConsole::outputOf(std::span<const ScreenItem> items) const {
  std::string output;
  for (const ScreenItem& item : items) {
    output.append(Sequence::move(item.row, item.column).view())
        .append(Sequence::colour(item.paletteNumber).view())
        .append(item.text)
        .append(kLineEnd);
  }
  return output;
}

}  // namespace vorlant
