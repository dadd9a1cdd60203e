/*
 * Turns terminal bytes into cells that can be read back. feed() walks the bytes: printable ones go
 * to put(), CR and LF move the cursor, and what follows ESC [ goes to controlSequence(), which
 * moves, clears or recolours. All of them share one cursor and one current colour, so the effect
 * of a byte depends on those before it. A sequence cut off at the end of a feed waits in pending_
 * and is parsed again from its ESC on the next call.
 */
#include "tests/end_to_end/screen_grid.h"

#include <algorithm>
#include <stdexcept>

namespace vorlant::testing {
namespace {

// SGR foreground code to PC palette number.
int paletteOf(int code) {
  // The index is the palette number: 34 gives 1 and 91 gives 12. A code not listed gives a
  // negative number, which the caller tests for.
  static constexpr int kCodes[16] = {30, 34, 32, 36, 31, 35, 33, 37,
                                     90, 94, 92, 96, 91, 95, 93, 97};
  const int* found = std::find(std::begin(kCodes), std::end(kCodes), code);
  return found == std::end(kCodes) ? -2 : static_cast<int>(found - std::begin(kCodes));
}

}  // namespace

ScreenGrid::ScreenGrid(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

const ScreenGrid::Cell& ScreenGrid::at(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) {
    throw std::out_of_range("no such cell");
  }
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

std::string ScreenGrid::text(int row) const {
  std::string line = text(row, 1, columns_);
  // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole line is
  // erased.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

std::string ScreenGrid::text(int row, int column, int length) const {
  std::string characters;
  for (int c = column; c < column + length; ++c) characters += at(row, c).character;
  return characters;
}

bool ScreenGrid::hasColour(int row, int column, int length, int colour) const {
  for (int c = column; c < column + length; ++c) {
    if (at(row, c).colour != colour) return false;
  }
  return true;
}

void ScreenGrid::feed(std::string_view bytes) {
  // Declared outside the if because bytes may view it for the rest of the call.
  std::string joined;
  if (!pending_.empty()) {
    joined = pending_ + std::string(bytes);
    pending_.clear();
    bytes = joined;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\x1b') {
      if (i + 1 == bytes.size()) {
        pending_ = bytes.substr(i);
        return;
      }
      if (bytes[i + 1] != '[') {
        unknown_.emplace_back(bytes.substr(i, 2));
        ++i;
        continue;
      }
      const std::size_t used = controlSequence(bytes.substr(i + 2));
      if (used == 0) {
        pending_ = bytes.substr(i);
        return;
      }
      // Skips the '[' and the used bytes; the loop's own ++i then steps past the final letter. For
      // ESC[34m, used is 3 and i goes from 0 to 4.
      i += 1 + used;
    } else if (c == '\r') {
      column_ = 1;
    } else if (c == '\n') {
      lineFeed();
    } else if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') {
      unknown_.push_back(std::string(1, c));
    } else {
      put(c);
    }
  }
}

void ScreenGrid::put(char c) {
  // The wrap waits for the next character: with 80 columns filled the cursor stands at 81, so a CR
  // LF there leaves no empty row.
  if (column_ > columns_) {
    column_ = 1;
    lineFeed();
  }
  cells_[static_cast<std::size_t>((row_ - 1) * columns_ + column_ - 1)] = {c, colour_};
  ++column_;
}

void ScreenGrid::lineFeed() {
  if (row_ < rows_) {
    ++row_;
    return;
  }
  std::move(cells_.begin() + columns_, cells_.end(), cells_.begin());
  std::fill(cells_.end() - columns_, cells_.end(), Cell{});
}

void ScreenGrid::clear() { std::fill(cells_.begin(), cells_.end(), Cell{}); }

std::size_t ScreenGrid::controlSequence(std::string_view rest) {
  std::vector<int> parameters;
  int value = -1;  // -1: no digits yet
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      continue;
    }
    if (c == ';') {
      parameters.push_back(value);
      value = -1;
      continue;
    }
    // Pushed even without digits, so ESC[H and ESC[m carry one parameter of -1, which counts as
    // left out.
    parameters.push_back(value);
    const std::string sequence = "\x1b[" + std::string(rest.substr(0, i + 1));
    auto parameter = [&parameters](std::size_t n, int otherwise) {
      return n < parameters.size() && parameters[n] >= 0 ? parameters[n] : otherwise;
    };
    if (c == 'H' && parameters.size() <= 2) {
      row_ = std::clamp(parameter(0, 1), 1, rows_);
      column_ = std::clamp(parameter(1, 1), 1, columns_);
    } else if (c == 'J' && parameters.size() == 1 && parameter(0, 0) == 2) {
      // Needs an explicit 2: a bare ESC[J defaults to 0 and is kept as unknown.
      clear();
    } else if (c == 'm') {
      selectGraphicRendition(parameters, sequence);
    } else {
      unknown_.push_back(sequence);
    }
    return i + 1;
  }
  return 0;  // the sequence goes on in the next feed
}

void ScreenGrid::selectGraphicRendition(const std::vector<int>& parameters,
                                        std::string_view sequence) {
  for (const int code : parameters) {
    if (code <= 0 || code == 39) {
      colour_ = kDefaultColour;
    } else if (paletteOf(code) >= 0) {
      colour_ = paletteOf(code);
    } else {
      // Added once for each code not known; the other codes of the sequence still take effect.
      unknown_.emplace_back(sequence);
    }
  }
}

}  // namespace vorlant::testing
