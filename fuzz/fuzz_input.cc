/*
 * Turns raw fuzzer bytes into a listing view that borrows them, and picks a read block size of at
 * least 1.
 */
#include "fuzz/fuzz_input.h"

namespace vorlant::fuzz {

std::string_view bytesAfter(const std::uint8_t* data, std::size_t size, std::size_t offset) {
  if (size <= offset) return {};
  return {reinterpret_cast<const char*>(data) + offset, size - offset};
}

std::size_t blockSizeFor(unsigned chosen, std::size_t listingSize) {
  return 1 + std::size_t{chosen} + listingSize / 16;
}

}  // namespace vorlant::fuzz
