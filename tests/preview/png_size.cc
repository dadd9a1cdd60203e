/*
 * Takes a picture's size from fixed offsets at the start of a PNG without decoding the image: each
 * check that fails gives an empty result, and bytes after the height are ignored.
 */
#include "tests/preview/png_size.h"

#include <cstddef>
#include <string_view>

namespace vorlant::testing {
namespace {

constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
constexpr std::uint32_t kHeaderDataLength = 13;
constexpr std::string_view kHeaderType = "IHDR";

// PNG stores its numbers big-endian.
std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    // The cast keeps a byte of 0x80 or more from being sign-extended over the bytes already
    // shifted in.
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

}  // namespace

std::optional<PngSize> readPngSize(std::string_view bytes) {
  // Signature, chunk length, chunk type, then width and height.
  constexpr std::size_t kLengthAt = kSignature.size();
  constexpr std::size_t kTypeAt = kLengthAt + 4;
  constexpr std::size_t kWidthAt = kTypeAt + 4;
  constexpr std::size_t kHeightAt = kWidthAt + 4;
  // The height ends at byte 24; bigEndian32 indexes unchecked, so this test must come first.
  if (bytes.size() < kHeightAt + 4) return std::nullopt;
  if (bytes.substr(0, kSignature.size()) != kSignature) return std::nullopt;
  if (bigEndian32(bytes, kLengthAt) != kHeaderDataLength) return std::nullopt;
  if (bytes.substr(kTypeAt, kHeaderType.size()) != kHeaderType) return std::nullopt;
  return PngSize{bigEndian32(bytes, kWidthAt), bigEndian32(bytes, kHeightAt)};
}

}  // namespace vorlant::testing
