#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorlant::fuzz {

// The input's bytes from `offset` on; empty when it is shorter.
std::string_view bytesAfter(const std::uint8_t* data, std::size_t size, std::size_t offset);

// The block size to read a listing of `listingSize` bytes in, from a value
// the fuzzer chose: 1 + `chosen`, so that the ends of blocks fall anywhere in
// a small listing, plus listingSize / 16, which keeps the reads of a longer
// one (and the time they take) to about sixteen.
std::size_t blockSizeFor(unsigned chosen, std::size_t listingSize);

}  // namespace vorlant::fuzz
