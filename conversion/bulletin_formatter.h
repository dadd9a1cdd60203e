#pragma once

#include <cstddef>
#include <span>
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
// The formatter keeps no state: it renders into space its caller provides.
class BulletinFormatter {
 public:
  // The form of `line`, given the lines read before it.
  LineForm decideForm(std::string_view line, const LineHistory& history) const noexcept {
    if (line.empty()) return LineForm::BlankLine;
    if (line.front() == '=' || line.front() == '-') return LineForm::RuleLine;
    if (line.front() == '*') return LineForm::TrailerBlock;

    const LineHistory::LineStart previous = history.previous();
    if (previous.beginsWith('=')) return LineForm::TextLine;
    if (previous.isEmpty()) {
      return history.thirdPrevious().beginsWith('=') ? LineForm::DataRow : LineForm::TextLine;
    }
    if (previous.beginsWith('\t')) return LineForm::TextLine;
    return LineForm::DataRow;
  }

  // The most bytes the rendering of a line of `length` bytes can take: the
  // line and a four-byte code for each of the six columns.
  static constexpr std::size_t longestRendering(std::size_t length) noexcept {
    return length + 6 * 4;
  }

  // Puts the bulletin text for `line` in `form`, without line end, at the
  // start of `out`, which must hold at least longestRendering(line.size())
  // bytes; returns how many bytes it put there.
  std::size_t render(LineForm form, std::string_view line, std::span<char> out) const noexcept {
    // An empty line renders as nothing: no call for it.
    if (form == LineForm::BlankLine) return 0;
    return renderCoded(form, line, out);
  }

 private:
  // render() for the forms that put codes out.
  static std::size_t renderCoded(LineForm form, std::string_view line,
                                 std::span<char> out) noexcept;
};

}  // namespace vorlant
