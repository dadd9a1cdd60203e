#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorlant::fuzz {

// Fuzzer inputs stay a few KiB long, yet the reader takes a listing in blocks
// of 256 KiB and refuses lines over 32,767 bytes: the faults worth finding sit
// where a line crosses the end of a block or nears that length. An input whose
// first byte is 0xF0 or above is therefore stretched, all of its bytes kept;
// the low four bits of that byte choose how, the next two bytes (S) where:
//   bit 0: filler goes first, so the input starts S mod 4096 bytes before the
//          end of the first block;
//   bit 1: the filler is NUL bytes (dropped from the line they fall in)
//          instead of entry lines;
//   bit 2: the input is repeated up to 32,760 + S mod 16 bytes, a line near
//          the longest allowed when the input holds no line end;
//   bit 3: a CR LF follows the input, so that such a line ends like most.
// Any other input is the listing as it is.
std::string stretchedListing(const std::uint8_t* data, std::size_t size);

}  // namespace vorlant::fuzz
