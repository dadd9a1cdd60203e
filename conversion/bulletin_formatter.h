#pragma once

#include <cassert>
#include <cstddef>
#include <span>
#include <string_view>

#include "conversion/data_row.h"
#include "conversion/line_history.h"

// Deciding a listing line's form and rendering it with its colour codes. Lines
// are byte strings: every byte passes unchanged, NUL and 0x80-0xFF included.
// Nothing here keeps state: lines are rendered into space the caller provides.
namespace vorlant::bulletin {

// What the bulletin gets in place of one listing line.
enum class LineForm {
  BlankLine,     // nothing: the line end alone
  RuleLine,      // "@X0A" and the whole line
  TextLine,      // "@X0E" and the whole line
  DataRow,       // six fixed columns, each after its own code
  TrailerBlock,  // "@X0B" and the whole line; opens the closing block
};

// Lines that the closing block copies after the TrailerBlock line opening it.
inline constexpr int kClosingBlockLines = 4;

// The form of `line`, given the lines read before it.
inline LineForm decideForm(std::string_view line, const LineHistory& history) noexcept {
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

// The most bytes the rendering of a line of `length` bytes can take: the line
// and a four-byte code for each of the six columns.
using data_row::longestRendering;

// render() for the forms other than a data row that reaches its last column.
std::size_t renderCoded(LineForm form, std::string_view line, std::span<char> out) noexcept;

// Puts the bulletin text for `line` in `form`, without line end, at the start
// of `out`, which must hold at least longestRendering(line.size()) bytes;
// returns how many bytes it put there.
inline std::size_t render(LineForm form, std::string_view line, std::span<char> out) noexcept {
  assert(out.size() >= longestRendering(line.size()));
  // Rows that reach their last column, most of a listing, are rendered
  // inline: no call.
  if (form == LineForm::DataRow && line.size() >= data_row::kLastColumnFirst) {
    return data_row::renderFull(line, out.data());
  }
  return renderCoded(form, line, out);
}

}  // namespace vorlant::bulletin
