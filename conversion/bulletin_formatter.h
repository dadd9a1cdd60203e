#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "conversion/line_history.h"

namespace vorlant {

// What the bulletin gets in place of one listing line.
enum class LineForm {
  BlankLine,     // nothing: the line end alone
  RuleLine,      // "@X0A" and the whole line
  TextLine,      // "@X0E" and the whole line
  DataRow,       // six fixed columns, each after its own code
  TrailerBlock,  // "@X0B" and the whole line; opens the closing block
};

// Decides a listing line's form and renders it with its colour codes. Lines
// are byte strings: every byte passes unchanged, NUL and 0x80-0xFF included.
class BulletinFormatter {
 public:
  BulletinFormatter();

  // The form of `line`, given the lines read before it.
  LineForm decideForm(std::string_view line, const LineHistory& history) const noexcept;

  // The bulletin text for `line` in `form`, without line end. The view refers
  // to the formatter's own buffer and stays valid until the next render.
  std::string_view render(LineForm form, std::string_view line);

  // The most bytes the rendering of a line of `length` bytes can take: the
  // line and a four-byte code for each of the six columns.
  static constexpr std::size_t longestRendering(std::size_t length) noexcept {
    return length + 6 * 4;
  }

  // Renders as render() does, but into `out`, which must have room for
  // longestRendering(line.size()) bytes; returns one past the last byte put
  // there.
  static char* renderInto(LineForm form, std::string_view line, char* out) noexcept;

 private:
  // Sized once for the longest line a reader hands out and all its codes, so
  // that rendering only copies bytes; a longer line makes it grow.
  std::string rendered_;
};

}  // namespace vorlant
