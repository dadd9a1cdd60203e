/*
 * Both scans compare sixteen bytes at a time under SSE2 and turn the result into a mask, one bit a
 * byte. The lowest set bit gives the position. A byte loop takes the tail of under sixteen bytes,
 * or everything without SSE2, so no load passes the end.
 */
#include "system/byte_scan.h"

#include <bit>

namespace vorlant::byte_scan {

std::size_t findLineStop(std::span<const char> bytes) noexcept {
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(kCarriageReturn);
  const __m128i nul = _mm_setzero_si128();
  const __m128i ctrlZ = _mm_set1_epi8(kCtrlZ);
  // `at` never passes size(), so the unsigned difference cannot wrap.
  for (; bytes.size() - at >= detail::kStride; at += detail::kStride) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, nul)),
                     _mm_cmpeq_epi8(block, ctrlZ));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return at + static_cast<std::size_t>(std::countr_zero(mask));
  }
#endif
  for (; at != bytes.size(); ++at) {
    const char c = bytes[at];
    if (c == kCarriageReturn || c == kNul || c == kCtrlZ) break;
  }
  return at;
}

std::size_t skipNuls(std::span<const char> bytes) noexcept {
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i nul = _mm_setzero_si128();
  for (; bytes.size() - at >= detail::kStride; at += detail::kStride) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
    // Flipped, the mask marks the bytes that are not NUL: if only byte 5 differs, 0xFFDF becomes
    // 0x0020, and the scan stops at 5.
    const auto others =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, nul))) ^ 0xFFFFu;
    if (others != 0) return at + static_cast<std::size_t>(std::countr_zero(others));
  }
#endif
  while (at != bytes.size() && bytes[at] == kNul) ++at;
  return at;
}

}  // namespace vorlant::byte_scan
