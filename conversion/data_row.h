#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The columns of a data row, and the rendering of one that reaches its last
// column: the form most listing lines take, rendered inline in the loop that
// converts them.
namespace vorlant::data_row {

struct Column {
  std::size_t first;   // position of its first byte, counted from 0
  std::size_t length;  // bytes it can hold; the last column takes the rest
  std::string_view code;
};

// An entry's columns, white, light cyan, light blue, yellow, light magenta,
// and light red for the rest of the line.
inline constexpr std::array<Column, 5> kFixedColumns{{
    {0, 34, "@X0F"},
    {34, 5, "@X0B"},
    {39, 14, "@X09"},
    {53, 7, "@X0E"},
    {60, 5, "@X0D"},
}};
inline constexpr std::size_t kLastColumnFirst = 65;
inline constexpr std::string_view kLastColumnCode = "@X0C";

inline constexpr std::size_t kCodeLength = 4;
inline constexpr std::size_t kCodesLength = (kFixedColumns.size() + 1) * kCodeLength;

// The most bytes the rendering of a line of `length` bytes can take: the
// line and the codes of all six columns.
constexpr std::size_t longestRendering(std::size_t length) noexcept {
  return length + kCodesLength;
}

// How many blanks (0x20) end `bytes`: the last column loses them.
inline std::size_t countTrailingBlanks(std::string_view bytes) noexcept {
  // Eight bytes a step from the back, each step one word: a listing line ends
  // in a few blanks or none, so the first step mostly tells, with no call.
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  std::size_t end = bytes.size();
  for (; end >= kWord; end -= kWord) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + end - kWord, kWord);
    // A zero byte for each blank.
    const std::uint64_t others = word ^ 0x2020202020202020u;
    if (others != 0) {
      // The last byte is the word's most significant on a little-endian
      // processor, its least significant on a big-endian one.
      const int zeroBits = std::endian::native == std::endian::little ? std::countl_zero(others)
                                                                      : std::countr_zero(others);
      return bytes.size() - end + static_cast<std::size_t>(zeroBits) / 8;
    }
  }
  while (end != 0 && bytes[end - 1] == ' ') --end;
  return bytes.size() - end;
}

namespace detail {

// Each fixed column of a line that reaches the last one, with its code. The
// sizes are constants, so every copy compiles to a few plain moves.
template <std::size_t I = 0>
[[gnu::always_inline]] inline char* putFixedColumns(char* out, const char* line) noexcept {
  if constexpr (I < kFixedColumns.size()) {
    constexpr Column column = kFixedColumns[I];
    std::memcpy(out, column.code.data(), kCodeLength);
    std::memcpy(out + kCodeLength, line + column.first, column.length);
    return putFixedColumns<I + 1>(out + kCodeLength + column.length, line);
  }
  return out;
}

// Where the last column goes, after the fixed columns and the six codes.
inline constexpr std::size_t kLastColumnAt = [] {
  std::size_t at = kCodeLength;
  for (const Column& column : kFixedColumns) at += column.length + kCodeLength;
  return at;
}();

// The last column, `length` bytes from `bytes`, at `out`, written before the
// columns in front of it: up to 32 bytes it is two blocks of sixteen that end
// where it ends, whatever its length, and which run back over the place of
// the fixed columns, written next. No branch on the length, which varies from
// line to line as no predictor can follow.
inline constexpr std::size_t kBlock = 16;
[[gnu::always_inline]] inline void putLastColumn(char* out, const char* bytes,
                                                 std::size_t length) noexcept {
  if (length <= 2 * kBlock) [[likely]] {
    std::memcpy(out + length - 2 * kBlock, bytes + length - 2 * kBlock, 2 * kBlock);
    return;
  }
  // Longer, in blocks of sixteen, the last one ending where the column ends.
  for (std::size_t at = 0; at + kBlock < length; at += kBlock) {
    std::memcpy(out + at, bytes + at, kBlock);
  }
  std::memcpy(out + length - kBlock, bytes + length - kBlock, kBlock);
}
static_assert(kLastColumnAt >= 2 * kBlock && kLastColumnFirst >= 2 * kBlock);

}  // namespace detail

// Renders a line that reaches its last column, six columns with their codes,
// at `out`, which holds at least longestRendering(line.size()) bytes; returns
// how many bytes it put there.
[[gnu::always_inline]] inline std::size_t renderFull(std::string_view line, char* out) noexcept {
  assert(line.size() >= kLastColumnFirst);
  // The last column loses the line's trailing blanks, and is empty when they
  // reach back into the columns before it.
  const std::size_t kept = line.size() - countTrailingBlanks(line);
  const std::size_t lastLength = kept > kLastColumnFirst ? kept - kLastColumnFirst : 0;
  detail::putLastColumn(out + detail::kLastColumnAt, line.data() + kLastColumnFirst, lastLength);
  char* const end = detail::putFixedColumns(out, line.data());
  std::memcpy(end, kLastColumnCode.data(), kCodeLength);
  assert(end + kCodeLength == out + detail::kLastColumnAt);
  return detail::kLastColumnAt + lastLength;
}

}  // namespace vorlant::data_row
