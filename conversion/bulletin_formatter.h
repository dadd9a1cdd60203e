#pragma once

#include <cassert>
#include <cstddef>
#include <span>
#include <string_view>

#include "conversion/data_row.h"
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
  static LineForm decideForm(std::string_view line, const LineHistory& history) noexcept {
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
    return data_row::longestRendering(length);
  }

  // Puts the bulletin text for `line` in `form`, without line end, at the
  // start of `out`, which must hold at least longestRendering(line.size())
  // bytes; returns how many bytes it put there.
  static std::size_t render(LineForm form, std::string_view line, std::span<char> out) noexcept {
    assert(out.size() >= longestRendering(line.size()));
    // Rows that reach their last column, most of a listing, are rendered
    // inline, and an empty line as nothing: no call for either.
    if (form == LineForm::DataRow && line.size() >= data_row::kLastColumnFirst) {
      return data_row::renderFull(line, out.data());
    }
    if (form == LineForm::BlankLine) return 0;
    return renderCoded(form, line, out);
  }

 private:
  // render() for the other forms, which put codes out.
  static std::size_t renderCoded(LineForm form, std::string_view line,
                                 std::span<char> out) noexcept;
};

}  // namespace vorlant
