#include "system/byte_scan.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace vorlant::byte_scan {
namespace {

// The line ends from `at` on, line by line through memchr, which the C
// library runs a word or a vector at a time: each line's CR, then an LF
// before it. `count` positions are in `found` already.
std::size_t findByLines(std::span<const char> bytes, std::size_t at, std::span<std::size_t> found,
                        std::size_t count) noexcept {
  const char* const base = bytes.data();
  const std::size_t size = bytes.size();
  // The line begins after the LF that goes with the CR before it.
  if (at != 0 && at < size && base[at] == kLineFeed && base[at - 1] == kCarriageReturn) ++at;
  while (count < found.size() && at < size) {
    const void* crAt = std::memchr(base + at, kCarriageReturn, size - at);
    if (crAt == nullptr) break;
    const auto cr = static_cast<std::size_t>(static_cast<const char*>(crAt) - base);
    if (std::memchr(base + at, kLineFeed, cr - at) != nullptr) break;
    assert(count == 0 || found[count - 1] < cr);
    found[count++] = cr;
    at = cr + 1;
    if (at < size && base[at] == kLineFeed) ++at;
  }
  return count;
}

#if defined(__SSE2__)

constexpr std::size_t kStride = 16;
// Four strides a round, so that a round holds a line end or two.
constexpr std::size_t kRound = 4 * kStride;

// One bit for each of the 64 bytes at `p` that equals `byte`.
std::uint64_t matchesSse2(const char* p, char byte) noexcept {
  const __m128i all = _mm_set1_epi8(byte);
  std::uint64_t mask = 0;
  for (std::size_t stride = 0; stride < kRound / kStride; ++stride) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + stride * kStride));
    mask |= static_cast<std::uint64_t>(
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, all))))
            << stride * kStride;
  }
  return mask;
}

// Whole rounds of `matches`, then what is left by lines.
template <typename Matches>
[[gnu::always_inline]] inline std::size_t findInRounds(Matches matches, std::span<const char> bytes,
                                                       std::size_t at,
                                                       std::span<std::size_t> found) noexcept {
  const char* const base = bytes.data();
  std::size_t count = 0;
  std::uint64_t afterCr = at != 0 && base[at - 1] == kCarriageReturn ? 1 : 0;
  for (; bytes.size() - at >= kRound; at += kRound) {
    std::uint64_t crs = matches(base + at, kCarriageReturn);
    const std::uint64_t strayLineFeeds = matches(base + at, kLineFeed) & ~(crs << 1 | afterCr);
    afterCr = crs >> 63;
    // Only the CRs before the first stray LF.
    if (strayLineFeeds != 0) crs &= (strayLineFeeds & (0 - strayLineFeeds)) - 1;
    for (; crs != 0; crs &= crs - 1) {
      if (count == found.size()) return count;
      found[count] = at + static_cast<std::size_t>(std::countr_zero(crs));
      assert(base[found[count]] == kCarriageReturn &&
             (count == 0 || found[count - 1] < found[count]));
      ++count;
    }
    if (strayLineFeeds != 0) return count;
  }
  return findByLines(bytes, at, found, count);
}

std::size_t findWithSse2(std::span<const char> bytes, std::size_t at,
                         std::span<std::size_t> found) noexcept {
  return findInRounds(matchesSse2, bytes, at, found);
}

#if defined(__x86_64__) && !defined(VORLANT_BYTE_SCAN_WITHOUT_AVX2)

// Thirty-two bytes a stride where the processor has AVX2 (checked once):
// half the instructions of SSE2 for the scan that reads every byte, which
// measured 6% of a run's user time.
__attribute__((target("avx2,bmi"))) std::size_t findWithAvx2(
    std::span<const char> bytes, std::size_t at, std::span<std::size_t> found) noexcept {
  const auto matches = [](const char* p, char byte) __attribute__((target("avx2"))) {
    const __m256i all = _mm256_set1_epi8(byte);
    const auto maskOf = [all](const char* at) __attribute__((target("avx2"))) {
      return static_cast<std::uint32_t>(_mm256_movemask_epi8(
          _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), all)));
    };
    return static_cast<std::uint64_t>(maskOf(p + 32)) << 32 | maskOf(p);
  };
  return findInRounds(matches, bytes, at, found);
}

const bool kHasAvx2 = [] {
  // Before main() the processor's features may not have been looked up yet.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("bmi") != 0;
}();

#endif

#endif

}  // namespace

std::span<std::size_t> findLineEnds(std::span<const char> bytes, std::size_t from,
                                    std::span<std::size_t> found) noexcept {
  assert(from <= bytes.size());
#if defined(__SSE2__) && defined(__x86_64__) && !defined(VORLANT_BYTE_SCAN_WITHOUT_AVX2)
  const std::size_t count =
      kHasAvx2 ? findWithAvx2(bytes, from, found) : findWithSse2(bytes, from, found);
#elif defined(__SSE2__)
  const std::size_t count = findWithSse2(bytes, from, found);
#else
  const std::size_t count = findByLines(bytes, from, found, 0);
#endif
  assert(count <= found.size() && (count == 0 || found[count - 1] < bytes.size()));
  return found.first(count);
}

std::size_t findLineStop(std::span<const char> bytes) noexcept {
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(kCarriageReturn);
  const __m128i nul = _mm_setzero_si128();
  const __m128i ctrlZ = _mm_set1_epi8(kCtrlZ);
  for (; bytes.size() - at >= kStride; at += kStride) {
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
  for (; bytes.size() - at >= kStride; at += kStride) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
    const auto others =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, nul))) ^ 0xFFFFu;
    if (others != 0) return at + static_cast<std::size_t>(std::countr_zero(others));
  }
#endif
  while (at != bytes.size() && bytes[at] == kNul) ++at;
  return at;
}

}  // namespace vorlant::byte_scan
