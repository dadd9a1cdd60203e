#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The byte scans the conversion spends its time in. Those that read whole
// blocks run sixteen bytes at a time where the processor has SSE2 and byte
// by byte (or through memchr) elsewhere; the vector code stays inside byte_scan.cc. The count of
// trailing blanks, a few bytes as a rule, goes a word at a time inline.
namespace vorlant::byte_scan {

inline constexpr char kCarriageReturn = '\r';
inline constexpr char kLineFeed = '\n';
inline constexpr char kNul = '\0';
inline constexpr char kCtrlZ = '\x1a';

struct LineEnds {
  std::size_t count;  // CRs put out
  // No LF but one directly after a CR stands before this position; from it
  // on, one may. (A line that holds an LF is rare, and worth telling.)
  std::size_t lineFeedsFrom;
};

// Puts the positions of the CRs in [from, to) of `bytes`, counted from
// `bytes`, into `found`, in order, until `capacity` of them are found.
// Finding all of a buffer's line ends in one pass costs a fraction of a
// search per line.
LineEnds findLineEnds(const char* bytes, std::size_t from, std::size_t to, std::size_t* found,
                      std::size_t capacity) noexcept;

// The first byte in [begin, end) that can end or alter a line: CR, NUL or
// Ctrl-Z; end when there is none.
const char* findLineStop(const char* begin, const char* end) noexcept;

// The first byte in [begin, end) that is not NUL; end when there is none.
// Runs of NUL (a sparse file reads as nothing else) are skipped at memory speed.
const char* skipNuls(const char* begin, const char* end) noexcept;

// How many blanks (0x20) end `bytes`.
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

}  // namespace vorlant::byte_scan
