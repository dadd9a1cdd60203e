#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorlant {

inline constexpr char kCarriageReturn = '\r';
inline constexpr char kLineFeed = '\n';
inline constexpr char kNul = '\0';
inline constexpr char kCtrlZ = '\x1a';

// The first byte in [begin, end) that can end or alter a line: CR, NUL or
// Ctrl-Z; end when there is none. Listing lines are scanned sixteen bytes at
// a time, because this scan is where a conversion spends its time.
inline const char* findLineStop(const char* begin, const char* end) noexcept {
  const char* p = begin;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(kCarriageReturn);
  const __m128i nul = _mm_setzero_si128();
  const __m128i ctrlZ = _mm_set1_epi8(kCtrlZ);
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, nul)),
                     _mm_cmpeq_epi8(bytes, ctrlZ));
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  for (; p != end; ++p) {
    if (*p == kCarriageReturn || *p == kNul || *p == kCtrlZ) return p;
  }
  return end;
}

// The first CR in [begin, end); end when there is none. For a stretch known
// to hold no NUL or Ctrl-Z, where a CR alone ends a line: one comparison per
// byte instead of three, thirty-two bytes a round, which suits lines of a
// listing's length better than a call of memchr per line.
inline const char* findCarriageReturn(const char* begin, const char* end) noexcept {
  const char* p = begin;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(kCarriageReturn);
  while (end - p >= 32) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, cr))) |
                          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, cr))) << 16;
    if (mask != 0) return p + __builtin_ctz(mask);
    p += 32;
  }
#endif
  const void* found = std::memchr(p, kCarriageReturn, static_cast<std::size_t>(end - p));
  return found == nullptr ? end : static_cast<const char*>(found);
}

// The first byte in [begin, end) that is not NUL; end when there is none.
// Runs of NUL (a sparse file reads as nothing else) are skipped at memory speed.
inline const char* skipNuls(const char* begin, const char* end) noexcept {
  const char* p = begin;
#if defined(__SSE2__)
  const __m128i nul = _mm_setzero_si128();
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, nul)) ^ 0xFFFF;
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p != end && *p == kNul) ++p;
  return p;
}

}  // namespace vorlant
