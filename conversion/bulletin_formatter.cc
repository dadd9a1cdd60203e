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

// putBytes() for the last column, a handful of bytes long as a rule: a few
// fixed-size copies, and no call.
char* putShortBytes(char* out, std::string_view bytes) {
  const std::size_t length = bytes.size();
  if (length > 32) {
    // Blocks of sixteen, the last one ending where the bytes end.
    for (std::size_t at = 0; at + 16 < length; at += 16)
      putEnds<16>(out + at, bytes.data() + at, 16);
    putEnds<16>(out + length - 16, bytes.data() + length - 16, 16);
  } else if (length >= 16) {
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

// The renderings below that copy with calls are made in calls of their own,
// as the last step of renderCoded(): the rendering of the common rows then
// makes no call, and saves no registers for one.

// A code and the whole line after it.
[[gnu::noinline]] std::size_t renderWholeLine(std::string_view code, std::string_view line,
                                              char* out) {
  assert(code.size() == kCodeLength);
  std::memcpy(out, code.data(), kCodeLength);
  putBytes(out + kCodeLength, line);
  return kCodeLength + line.size();
}

// A DataRow that ends before its last column: the columns it reaches, the
// codes of all six.
[[gnu::noinline]] std::size_t renderNarrowDataRow(std::string_view line, char* out) {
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

// A DataRow that reaches its last column: the six columns with their codes.
std::size_t renderFullDataRow(std::string_view line, char* out) {
  assert(line.size() >= kLastColumnFirst);
  char* end = line.size() >= kWideLine ? putFixedColumnsInBlocks(out, line.data())
                                       : putFixedColumns(out, line.data());
  std::memcpy(end, kLastColumnCode.data(), kCodeLength);
  end += kCodeLength;
  // The last column loses the line's trailing blanks, and is empty when they
  // reach back into the columns before it.
  const std::size_t kept = line.size() - byte_scan::countTrailingBlanks(line);
  if (kept > kLastColumnFirst) {
    end = putShortBytes(end, {line.data() + kLastColumnFirst, kept - kLastColumnFirst});
  }
  return static_cast<std::size_t>(end - out);
}

}  // namespace

std::size_t BulletinFormatter::renderCoded(LineForm form, std::string_view line,
                                           std::span<char> out) noexcept {
  assert(out.size() >= longestRendering(line.size()));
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
      if (line.size() < kLastColumnFirst) return renderNarrowDataRow(line, out.data());
      return renderFullDataRow(line, out.data());
  }
  return 0;
}

}  // namespace vorlant
