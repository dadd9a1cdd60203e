#include "conversion/bulletin_formatter.h"

#include <cassert>
#include <cstddef>
#include <cstring>

namespace vorlant::bulletin {
namespace {

constexpr std::string_view kRuleCode = "@X0A";
constexpr std::string_view kTextCode = "@X0E";
constexpr std::string_view kTrailerCode = "@X0B";

using data_row::Column;
using data_row::kCodeLength;
using data_row::kFixedColumns;
using data_row::kLastColumnCode;
using data_row::kLastColumnFirst;

char* putBytes(char* out, std::string_view bytes) {
  // An empty view may carry no pointer at all, which memcpy must not get.
  if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
  return out + bytes.size();
}

// A code and the whole line after it.
std::size_t renderWholeLine(std::string_view code, std::string_view line, char* out) {
  assert(code.size() == kCodeLength);
  std::memcpy(out, code.data(), kCodeLength);
  putBytes(out + kCodeLength, line);
  return kCodeLength + line.size();
}

// A DataRow that ends before its last column: the columns it reaches, the
// codes of all six.
std::size_t renderNarrowDataRow(std::string_view line, char* out) {
  assert(line.size() < kLastColumnFirst);
  char* end = out;
  for (const Column& column : kFixedColumns) {
    std::memcpy(end, column.code.data(), kCodeLength);
    end += kCodeLength;
    if (column.first < line.size()) end = putBytes(end, line.substr(column.first, column.length));
  }
  std::memcpy(end, kLastColumnCode.data(), kCodeLength);
  return static_cast<std::size_t>(end + kCodeLength - out);
}

}  // namespace

std::size_t renderCoded(LineForm form, std::string_view line, std::span<char> out) noexcept {
  switch (form) {
    case LineForm::BlankLine:
      return 0;
    case LineForm::RuleLine:
      return renderWholeLine(kRuleCode, line, out.data());
    case LineForm::TextLine:
      return renderWholeLine(kTextCode, line, out.data());
    case LineForm::TrailerBlock:
      return renderWholeLine(kTrailerCode, line, out.data());
    case LineForm::DataRow:
      return renderNarrowDataRow(line, out.data());
  }
  return 0;
}

}  // namespace vorlant::bulletin
