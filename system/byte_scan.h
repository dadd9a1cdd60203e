#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The byte scans the reader spends its time in: sixteen bytes at a time where
// the processor has SSE2, a word at a time elsewhere.
namespace vorlant::byte_scan {

inline constexpr char kCarriageReturn = '\r';
inline constexpr char kLineFeed = '\n';
inline constexpr char kNul = '\0';
inline constexpr char kCtrlZ = '\x1a';

namespace detail {

// Lines from `at` on, the one being scanned beginning at `start`, a word at a
// time: only a word that holds a byte below 0x1B (which CR, LF, NUL and
// Ctrl-Z all are) is looked at byte by byte. As forEachLine.
template <typename Take>
[[gnu::always_inline]] inline std::size_t forEachLineByWords(std::span<const char> bytes,
                                                             std::size_t start, std::size_t at,
                                                             std::size_t maxLength, Take& take) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  const char* const base = bytes.data();
  const std::size_t size = bytes.size();
  while (at < size) {
    if (size - at >= sizeof(std::uint64_t)) {
      std::uint64_t word;
      std::memcpy(&word, base + at, sizeof word);
      // The high bit of each byte below 0x1B, exact up to the first of them.
      const std::uint64_t low = (word - 0x1B * kOnes) & ~word & 0x80 * kOnes;
      if (low == 0) {
        at += sizeof word;
        continue;
      }
      if constexpr (std::endian::native == std::endian::little) {
        at += static_cast<std::size_t>(std::countr_zero(low)) / 8;
      }
    }
    switch (base[at]) {
      case kCarriageReturn: {
        // The LF that may go with a CR in the last byte is not here yet.
        if (at + 1 == size || at - start > maxLength) return start;
        const std::size_t next = at + 1 + (base[at + 1] == kLineFeed ? 1 : 0);
        if (!take(std::string_view(base + start, at - start), next)) return next;
        start = at = next;
        break;
      }
      case kLineFeed:
      case kNul:
      case kCtrlZ:
        return start;
      default:
        ++at;
    }
  }
  return start;
}

#if defined(__SSE2__)

inline constexpr std::size_t kStride = 16;
// Four strides a round, so that a round holds a line end or two.
inline constexpr std::size_t kRound = 4 * kStride;

// One bit for each of the 64 bytes at `p` below 0x1B: CR, LF, NUL, Ctrl-Z
// and the rarer control characters, all found by one compare a stride.
[[gnu::always_inline]] inline std::uint64_t lowBytesOfRound(const char* p) noexcept {
  // Added with saturation, a byte below 0x1B stays below 0x80, and any other
  // reaches it: the high bits are the bytes that are not low.
  const __m128i lowToHigh = _mm_set1_epi8(static_cast<char>(0x80 - 0x1B));
  std::uint64_t others = 0;
  for (std::size_t stride = 0; stride < kRound / kStride; ++stride) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + stride * kStride));
    others |= static_cast<std::uint64_t>(
                  static_cast<unsigned>(_mm_movemask_epi8(_mm_adds_epu8(bytes, lowToHigh))))
              << stride * kStride;
  }
  return ~others;
}

// True for the bytes below 0x1B that stop forEachLine wherever they stand.
[[gnu::always_inline]] inline bool stopsLines(char byte) noexcept {
  return byte == kLineFeed || byte == kNul || byte == kCtrlZ;
}

#endif

}  // namespace detail

// Hands each line from `from` on that ends at a CR, and its line end, to
// `take(std::string_view line, std::size_t next)`, in order: `line` is a view
// of `bytes` without the CR, `next` where the line after it begins, past the
// LF that directly follows the CR, if any. Stops before a line longer than
// `maxLength`, before the line that holds the first NUL, Ctrl-Z or LF that
// does not directly follow a CR (an LF at `from` counts as one), before a CR
// that is the last byte of `bytes`, whose LF may be yet to come, and after the
// line for which `take` returns false. Returns where the next line begins.
//
// Finding the line ends and the bytes that stop the scan in one pass, and
// handing each line over as its CR is found, costs a fraction of a search
// per line; lines that hold none of those bytes are the common case.
template <typename Take>
std::size_t forEachLine(std::span<const char> bytes, std::size_t from, std::size_t maxLength,
                        Take&& take) {
  std::size_t start = from;
  std::size_t at = from;
#if defined(__SSE2__)
  const char* const base = bytes.data();
  const std::size_t size = bytes.size();
  // Whole rounds with a byte after them, so that a CR's LF is always there.
  for (; size - at > detail::kRound; at += detail::kRound) {
    std::uint64_t lows = detail::lowBytesOfRound(base + at);
    // The LF of a CR that was the round before's last byte.
    if (start == at + 1) lows &= ~std::uint64_t{1};
    // Mostly a CR and its LF for each line; the rest is rare.
    while (lows != 0) {
      const std::size_t low = at + static_cast<std::size_t>(std::countr_zero(lows));
      const char byte = base[low];
      if (byte == kCarriageReturn) {
        if (low - start > maxLength) return start;
        const bool lineFeed = base[low + 1] == kLineFeed;
        const std::size_t next = low + 1 + (lineFeed ? 1 : 0);
        if (!take(std::string_view(base + start, low - start), next)) return next;
        start = next;
        // The CR's bit, and its LF's, which is the next (or in the next round).
        lows &= lows - 1;
        lows &= lows - (lineFeed ? 1 : 0);
      } else if (detail::stopsLines(byte)) {
        return start;
      } else {
        lows &= lows - 1;
      }
    }
  }
  // A CR in the last round's last byte had its LF skipped with it.
  if (at < start) at = start;
#endif
  return detail::forEachLineByWords(bytes, start, at, maxLength, take);
}

// The position of the first byte in `bytes` that can end or alter a line: CR,
// NUL or Ctrl-Z; bytes.size() when there is none.
std::size_t findLineStop(std::span<const char> bytes) noexcept;

// The position of the first byte in `bytes` that is not NUL; bytes.size()
// when there is none. Runs of NUL (a sparse file reads as nothing else) are
// skipped at memory speed.
std::size_t skipNuls(std::span<const char> bytes) noexcept;

}  // namespace vorlant::byte_scan
