#pragma once

#include <cstddef>
#include <span>

// The byte scans the reader spends its time in: sixteen bytes at a time where
// the processor has SSE2 (thirty-two for the line ends with AVX2), through
// memchr or byte by byte elsewhere; the vector code stays inside byte_scan.cc.
namespace vorlant::byte_scan {

inline constexpr char kCarriageReturn = '\r';
inline constexpr char kLineFeed = '\n';
inline constexpr char kNul = '\0';
inline constexpr char kCtrlZ = '\x1a';

// Puts the positions of the CRs in `bytes` from `from` on, counted from the
// start of `bytes`, into `found`, in order, until `found` is full or an LF
// that does not directly follow a CR comes: no line that ends at a CR put out
// holds an LF. Returns the part of `found` filled. Finding a buffer's line
// ends in one pass costs a fraction of a search per line.
std::span<std::size_t> findLineEnds(std::span<const char> bytes, std::size_t from,
                                    std::span<std::size_t> found) noexcept;

// The position of the first byte in `bytes` that can end or alter a line: CR,
// NUL or Ctrl-Z; bytes.size() when there is none.
std::size_t findLineStop(std::span<const char> bytes) noexcept;

// The position of the first byte in `bytes` that is not NUL; bytes.size()
// when there is none. Runs of NUL (a sparse file reads as nothing else) are
// skipped at memory speed.
std::size_t skipNuls(std::span<const char> bytes) noexcept;

}  // namespace vorlant::byte_scan
