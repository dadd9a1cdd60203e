#include "conversion/bulletin_formatter.h"

#include <array>
#include <cstddef>

#include "textfile/text_line_reader.h"

namespace vorlant {
namespace {

constexpr std::string_view kRuleCode = "@X0A";
constexpr std::string_view kTextCode = "@X0E";
constexpr std::string_view kTrailerCode = "@X0B";

struct Column {
  std::size_t first;   // position of its first byte, counted from 0
  std::size_t length;  // bytes it can hold; the last column takes the rest
  std::string_view code;
};

// An entry's columns, white, light cyan, light blue, yellow, light magenta,
// and light red for the rest of the line.
constexpr std::array<Column, 5> kFixedColumns{{
    {0, 34, "@X0F"},
    {34, 5, "@X0B"},
    {39, 14, "@X09"},
    {53, 7, "@X0E"},
    {60, 5, "@X0D"},
}};
constexpr std::size_t kLastColumnFirst = 65;
constexpr std::string_view kLastColumnCode = "@X0C";

constexpr std::size_t kCodeLength = 4;
constexpr std::size_t kLongestRendering =
    TextLineReader::kMaxLineLength + (kFixedColumns.size() + 1) * kCodeLength;

std::string_view withoutTrailingBlanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

}  // namespace

BulletinFormatter::BulletinFormatter() { rendered_.reserve(kLongestRendering); }

LineForm BulletinFormatter::decideForm(std::string_view line,
                                       const LineHistory& history) const noexcept {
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

std::string_view BulletinFormatter::render(LineForm form, std::string_view line) {
  rendered_.clear();
  switch (form) {
    case LineForm::BlankLine:
      break;
    case LineForm::RuleLine:
      rendered_.append(kRuleCode).append(line);
      break;
    case LineForm::TextLine:
      rendered_.append(kTextCode).append(line);
      break;
    case LineForm::TrailerBlock:
      rendered_.append(kTrailerCode).append(line);
      break;
    case LineForm::DataRow:
      for (const Column& column : kFixedColumns) {
        rendered_.append(column.code);
        if (column.first < line.size()) rendered_.append(line.substr(column.first, column.length));
      }
      rendered_.append(kLastColumnCode);
      if (kLastColumnFirst < line.size()) {
        rendered_.append(withoutTrailingBlanks(line.substr(kLastColumnFirst)));
      }
      break;
  }
  return rendered_;
}

}  // namespace vorlant
