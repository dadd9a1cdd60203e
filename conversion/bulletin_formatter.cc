#include "conversion/bulletin_formatter.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
constexpr std::size_t kCodesLength = (kFixedColumns.size() + 1) * kCodeLength;
static_assert(BulletinFormatter::longestRendering(0) == kCodesLength);

char* putBytes(char* out, std::string_view bytes) {
  // An empty view may carry no pointer at all, which memcpy must not get.
  if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
  return out + bytes.size();
}

// Each fixed column of a line that reaches the last one, with its code. The
// sizes are constants, so every copy compiles to a few plain moves: this is
// the form most listing lines take.
template <std::size_t I = 0>
char* putFixedColumns(char* out, const char* line) {
  if constexpr (I < kFixedColumns.size()) {
    constexpr Column column = kFixedColumns[I];
    std::memcpy(out, column.code.data(), kCodeLength);
    std::memcpy(out + kCodeLength, line + column.first, column.length);
    return putFixedColumns<I + 1>(out + kCodeLength + column.length, line);
  }
  return out;
}

// How many blanks end `line`. Sixteen bytes are compared at a time: the count
// differs from one entry to the next, and a loop over single bytes would
// guess wrong where it stops.
std::size_t trailingBlanks(std::string_view line) {
  std::size_t end = line.size();
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(' ');
  while (end >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + end - 16));
    const unsigned others =
        ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, blank))) & 0xFFFFu;
    if (others != 0) {
      const auto lastOther = static_cast<std::size_t>(31 - __builtin_clz(others));
      return line.size() - (end - 16 + lastOther + 1);
    }
    end -= 16;
  }
#endif
  while (end != 0 && line[end - 1] == ' ') --end;
  return line.size() - end;
}

// Writes the six columns of a DataRow with their codes; returns one past the
// last byte written.
char* putDataRow(char* out, std::string_view line) {
  if (line.size() >= kLastColumnFirst) {
    out = putFixedColumns(out, line.data());
  } else {
    for (const Column& column : kFixedColumns) {
      out = putBytes(out, column.code);
      if (column.first < line.size()) out = putBytes(out, line.substr(column.first, column.length));
    }
  }
  out = putBytes(out, kLastColumnCode);
  if (line.size() > kLastColumnFirst) {
    // The last column loses the line's trailing blanks, and is empty when
    // they reach back into the columns before it.
    const std::size_t kept = line.size() - trailingBlanks(line);
    if (kept > kLastColumnFirst) {
      out = putBytes(out, line.substr(kLastColumnFirst, kept - kLastColumnFirst));
    }
  }
  return out;
}

}  // namespace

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

std::size_t BulletinFormatter::render(LineForm form, std::string_view line,
                                      std::span<char> out) const noexcept {
  assert(out.size() >= longestRendering(line.size()));
  char* const begin = out.data();
  char* end = begin;
  switch (form) {
    case LineForm::BlankLine:
      break;
    case LineForm::RuleLine:
      end = putBytes(putBytes(end, kRuleCode), line);
      break;
    case LineForm::TextLine:
      end = putBytes(putBytes(end, kTextCode), line);
      break;
    case LineForm::TrailerBlock:
      end = putBytes(putBytes(end, kTrailerCode), line);
      break;
    case LineForm::DataRow:
      end = putDataRow(end, line);
      break;
  }
  return static_cast<std::size_t>(end - begin);
}

}  // namespace vorlant
