/*
 * Builds the listing in two stages: first the body, repeated and ended as asked, then filler in
 * front of it, so that the body starts at or shortly before the first block's end. Inputs too
 * short for the three control bytes pass through unchanged.
 */
#include "fuzz/stretched_input.h"

#include <string_view>

#include "textfile/text_line_reader.h"

namespace vorlant::fuzz {
namespace {

constexpr std::size_t kReadBlock = TextLineReader::kDefaultBlockSize;
constexpr std::string_view kEntryLine =
    "Harbour Lights BBS                Node1Dunmore Bay   14.4k  24h  Free access\r\n";

// `bytes` over and over, cut at `length`.
std::string repeatedTo(std::string_view bytes, std::size_t length) {
  // Without this the loop below would never end, since nothing would be appended.
  if (bytes.empty()) return {};
  std::string repeated;
  repeated.reserve(length);
  while (repeated.size() < length) {
    repeated.append(bytes.substr(0, length - repeated.size()));
  }
  return repeated;
}

}  // namespace

std::string stretchedListing(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (size < 3 || data[0] < 0xF0) return std::string(input);
  const unsigned how = data[0] & 0x0Fu;
  const std::size_t where = data[1] | (std::size_t{data[2]} << 8);

  std::string body(input);
  // S mod 16 = 7 gives exactly 32,767 bytes, the longest line allowed; 8 gives one too many.
  if ((how & 4u) != 0) body = repeatedTo(input, TextLineReader::kMaxLineLength - 7 + where % 16);
  if ((how & 8u) != 0) body.append("\r\n");
  if ((how & 1u) == 0) return body;

  const std::size_t fillerLength = kReadBlock - where % 4096;
  std::string listing =
      (how & 2u) != 0 ? std::string(fillerLength, '\0') : repeatedTo(kEntryLine, fillerLength);
  return listing.append(body);
}

}  // namespace vorlant::fuzz
