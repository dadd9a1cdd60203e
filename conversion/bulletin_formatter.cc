#include "conversion/bulletin_formatter.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>

#include "system/byte_scan.h"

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

// The bytes [from, from + length) of `bytes` and the `length` bytes at
// `out`, seen as one block of N bytes at the start and one at the end, which
// overlap: two fixed-size copies, with no call and no loop.
template <std::size_t N>
void putEnds(char* out, const char* from, std::size_t length) {
  char first[N];
  char last[N];
  std::memcpy(first, from, N);
  std::memcpy(last, from + length - N, N);
  std::memcpy(out, first, N);
  std::memcpy(out + length - N, last, N);
}

// putBytes() for the last column, a handful of bytes long as a rule.
char* putShortBytes(char* out, std::string_view bytes) {
  const std::size_t length = bytes.size();
  if (length > 32) return putBytes(out, bytes);
  if (length >= 16) {
    putEnds<16>(out, bytes.data(), length);
  } else if (length >= 8) {
    putEnds<8>(out, bytes.data(), length);
  } else if (length >= 4) {
    putEnds<4>(out, bytes.data(), length);
  } else if (length != 0) {
    // One to three bytes: the first, the middle and the last cover them.
    out[0] = bytes[0];
    out[length / 2] = bytes[length / 2];
    out[length - 1] = bytes[length - 1];
  }
  return out + length;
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

// putFixedColumns() in blocks of kBlock bytes, each column's last block
// running over into the place of what follows, which is written after it:
// fewer and wider copies, for a line long enough that no block reads past
// its end.
constexpr std::size_t kBlock = 16;
constexpr std::size_t blocksOf(const Column& column) {
  return (column.length + kBlock - 1) / kBlock;
}
// The shortest line whose every block lies within it.
constexpr std::size_t kWideLine = [] {
  std::size_t end = 0;
  for (const Column& column : kFixedColumns) {
    end = std::max(end, column.first + blocksOf(column) * kBlock);
  }
  return end;
}();
// The last block written ends within the room of the shortest such line.
static_assert(kFixedColumns.size() * kCodeLength + kFixedColumns.back().first +
                  blocksOf(kFixedColumns.back()) * kBlock <=
              BulletinFormatter::longestRendering(kWideLine));

template <std::size_t I = 0>
char* putFixedColumnsInBlocks(char* out, const char* line) {
  if constexpr (I < kFixedColumns.size()) {
    constexpr Column column = kFixedColumns[I];
    std::memcpy(out, column.code.data(), kCodeLength);
    for (std::size_t block = 0; block < blocksOf(column); ++block) {
      std::memcpy(out + kCodeLength + block * kBlock, line + column.first + block * kBlock, kBlock);
    }
    return putFixedColumnsInBlocks<I + 1>(out + kCodeLength + column.length, line);
  }
  return out;
}

// Writes the six columns of a DataRow with their codes; returns one past the
// last byte written.
char* putDataRow(char* out, std::string_view line) {
  if (line.size() >= kWideLine) {
    out = putFixedColumnsInBlocks(out, line.data());
  } else if (line.size() >= kLastColumnFirst) {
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
    const std::size_t kept = line.size() - byte_scan::countTrailingBlanks(line);
    if (kept > kLastColumnFirst) {
      out = putShortBytes(out, line.substr(kLastColumnFirst, kept - kLastColumnFirst));
    }
  }
  return out;
}

}  // namespace

std::size_t BulletinFormatter::renderCoded(LineForm form, std::string_view line,
                                           std::span<char> out) noexcept {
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
