#include "system/byte_scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace vorlant::byte_scan {
namespace {

#if defined(__SSE2__)

constexpr std::size_t kStride = 16;

__m128i load(const char* p) noexcept {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// One bit for each of the sixteen bytes at `p` that equals `byte`.
unsigned matches(const char* p, __m128i byte) noexcept {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(p), byte)));
}

// The place of the lowest bit set in `mask`, which is not 0.
inline std::size_t positionOfLowest(std::uint64_t mask) noexcept {
  return static_cast<unsigned>(std::countr_zero(mask));
}

// The CRs and the LFs of the 64 bytes at a place, a bit for each.
struct RoundMasks {
  std::uint64_t carriageReturns;
  std::uint64_t lineFeeds;
};

// Four strides a round, so that a round holds a line end or two. While there
// is room for every CR a round can hold, positions are put out without
// counting against the capacity; the last rounds count them. An LF whose
// byte before is no CR is marked in `ends`.
template <typename MasksAt>
[[gnu::always_inline]] inline void findInRounds(MasksAt masksAt, const char* bytes,
                                                std::size_t& from, std::size_t to,
                                                std::size_t* found, std::size_t capacity,
                                                LineEnds& ends) noexcept {
  constexpr std::size_t kRound = 4 * kStride;
  // Copies, which the stores into `found` cannot alias.
  std::size_t at = from;
  std::size_t count = 0;
  std::uint64_t afterCr = at != 0 && bytes[at - 1] == kCarriageReturn ? 1 : 0;
  std::uint64_t strayLineFeeds = 0;
  const auto take = [&](RoundMasks masks) {
    strayLineFeeds = masks.lineFeeds & ~(masks.carriageReturns << 1 | afterCr);
    afterCr = masks.carriageReturns >> 63;
    return masks.carriageReturns;
  };
  // Rounds that lie before `to` and would fit in `found` were each all CRs,
  // counted out in batches so that a round checks neither limit.
  for (std::size_t rounds = 0;; at += kRound) {
    if (rounds == 0) rounds = std::min(to - at, capacity - count) / kRound;
    if (rounds == 0) break;
    --rounds;
    for (std::uint64_t mask = take(masksAt(at)); mask != 0; mask &= mask - 1) {
      found[count++] = at + positionOfLowest(mask);
    }
    if (strayLineFeeds != 0) break;
  }
  while (strayLineFeeds == 0 && to - at >= kRound && count < capacity) {
    std::uint64_t mask = take(masksAt(at));
    for (; mask != 0 && count < capacity; mask &= mask - 1) {
      found[count++] = at + positionOfLowest(mask);
    }
    if (strayLineFeeds != 0) break;
    if (mask == 0) {
      at += kRound;
    } else {
      // A round cut short by the capacity is taken up again after its last CR.
      at = found[count - 1] + 1;
      afterCr = 1;
    }
  }
  if (strayLineFeeds != 0) {
    ends.lineFeedsFrom = at + positionOfLowest(strayLineFeeds);
    at += kRound;
  } else {
    // What is left is searched without looking at its LFs.
    ends.lineFeedsFrom = at;
  }
  from = at;
  ends.count = count;
}

void findWithSse2(const char* bytes, std::size_t& at, std::size_t to, std::size_t* found,
                  std::size_t capacity, LineEnds& ends) noexcept {
  const __m128i cr = _mm_set1_epi8(kCarriageReturn);
  const __m128i lf = _mm_set1_epi8(kLineFeed);
  const auto masksOf = [](const char* p, __m128i byte) {
    return static_cast<std::uint64_t>(matches(p, byte)) |
           static_cast<std::uint64_t>(matches(p + kStride, byte)) << kStride |
           static_cast<std::uint64_t>(matches(p + 2 * kStride, byte)) << 2 * kStride |
           static_cast<std::uint64_t>(matches(p + 3 * kStride, byte)) << 3 * kStride;
  };
  const auto masksAt = [bytes, cr, lf, masksOf](std::size_t round) {
    return RoundMasks{masksOf(bytes + round, cr), masksOf(bytes + round, lf)};
  };
  findInRounds(masksAt, bytes, at, to, found, capacity, ends);
}

#else

// Without SSE2 the CRs, and the LFs of each line up to its CR, are found
// through memchr, which the C library runs a word or a vector at a time.
// Looking at the LFs costs a second search per line, and saves the reader
// from looking into every line it hands over. Stops before the first LF that
// does not directly follow a CR, which is marked in `ends`.
void findWithMemchr(const char* bytes, std::size_t& at, std::size_t to, std::size_t* found,
                    std::size_t capacity, LineEnds& ends) noexcept {
  // The line begins after the LF that goes with the CR before it.
  std::size_t line = at;
  if (line != 0 && line < to && bytes[line] == kLineFeed && bytes[line - 1] == kCarriageReturn) {
    ++line;
  }
  std::size_t count = 0;
  while (count < capacity) {
    const void* crAt = std::memchr(bytes + line, kCarriageReturn, to - line);
    const std::size_t cr =
        crAt == nullptr ? to : static_cast<std::size_t>(static_cast<const char*>(crAt) - bytes);
    const void* lineFeed = std::memchr(bytes + line, kLineFeed, cr - line);
    if (lineFeed != nullptr) {
      ends.lineFeedsFrom = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - bytes);
      ends.count = count;
      at = line;
      return;
    }
    if (cr == to) {
      line = to;
      break;
    }
    found[count++] = cr;
    line = cr + 1;
    if (line < to && bytes[line] == kLineFeed) ++line;
  }
  ends.lineFeedsFrom = line;
  ends.count = count;
  at = line;
}

#endif

}  // namespace

LineEnds findLineEnds(const char* bytes, std::size_t from, std::size_t to, std::size_t* found,
                      std::size_t capacity) noexcept {
  LineEnds ends{.count = 0, .lineFeedsFrom = from};
  std::size_t at = from;
#if defined(__SSE2__)
  findWithSse2(bytes, at, to, found, capacity, ends);
#else
  findWithMemchr(bytes, at, to, found, capacity, ends);
#endif
  // What is left after the last whole round, or after the first LF that
  // follows no CR.
  while (at < to && ends.count < capacity) {
    const void* cr = std::memchr(bytes + at, kCarriageReturn, to - at);
    if (cr == nullptr) break;
    found[ends.count] = static_cast<std::size_t>(static_cast<const char*>(cr) - bytes);
    at = found[ends.count++] + 1;
  }
  return ends;
}

const char* findLineStop(const char* begin, const char* end) noexcept {
  const char* p = begin;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(kCarriageReturn);
  const __m128i nul = _mm_setzero_si128();
  const __m128i ctrlZ = _mm_set1_epi8(kCtrlZ);
  for (; end - p >= static_cast<std::ptrdiff_t>(kStride); p += kStride) {
    const __m128i bytes = load(p);
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, nul)),
                     _mm_cmpeq_epi8(bytes, ctrlZ));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return p + __builtin_ctz(mask);
  }
#endif
  for (; p != end; ++p) {
    if (*p == kCarriageReturn || *p == kNul || *p == kCtrlZ) return p;
  }
  return end;
}

const char* skipNuls(const char* begin, const char* end) noexcept {
  const char* p = begin;
#if defined(__SSE2__)
  const __m128i nul = _mm_setzero_si128();
  for (; end - p >= static_cast<std::ptrdiff_t>(kStride); p += kStride) {
    const unsigned others = matches(p, nul) ^ 0xFFFFu;
    if (others != 0) return p + __builtin_ctz(others);
  }
#endif
  while (p != end && *p == kNul) ++p;
  return p;
}

}  // namespace vorlant::byte_scan
