#pragma once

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
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, nul)),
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
