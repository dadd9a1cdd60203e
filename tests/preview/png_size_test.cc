/*
 * Feeds readPngSize headers put together from a signature, a first chunk and optional trailing
 * bytes, and compares the size it returns, or its absence, with the expected one.
 */
#include "tests/preview/png_size.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vorlant::testing {
namespace {

const std::string kSignature{"\x89PNG\r\n\x1a\n", 8};

// The first chunk of a PNG: length 13, then `type`, then width and height.
std::string headerChunk(std::string_view type, std::string_view widthAndHeight) {
  // The explicit length is needed because the literal starts with a null, which would otherwise
  // end the string at once.
  return std::string("\0\0\0\x0d", 4) + std::string(type) + std::string(widthAndHeight);
}

TEST(PngSizeTest, ReadsWidthAndHeightFromTheHeader) {
  struct Case {
    std::string name;
    std::string bytes;
    std::optional<PngSize> size;
  };
  // Big-endian 0x00000280 is 640 and 0x00000180 is 384.
  const std::string size640x384("\0\0\x02\x80\0\0\x01\x80", 8);
  const std::string rest("\x04\x03\0\0\0", 5);
  // The short case has 8 + 4 + 4 + 7 = 23 bytes, and the wrong signature differs in its last byte
  // alone. Bytes from 0xfc up would expose sign extension.
  const Case cases[] = {
      {"header and more", kSignature + headerChunk("IHDR", size640x384) + rest, PngSize{640, 384}},
      {"header alone", kSignature + headerChunk("IHDR", size640x384), PngSize{640, 384}},
      {"every byte of both numbers",
       kSignature + headerChunk("IHDR", std::string("\x01\x02\x03\x04\xff\xfe\xfd\xfc", 8)),
       PngSize{0x01020304, 0xfffefdfc}},
      {"one byte short", kSignature + headerChunk("IHDR", size640x384.substr(0, 7)), std::nullopt},
      {"empty", "", std::nullopt},
      {"another signature", "\x89PNG\r\n\x1a\r" + headerChunk("IHDR", size640x384), std::nullopt},
      {"another first chunk", kSignature + headerChunk("IDAT", size640x384), std::nullopt},
      {"another header length",
       kSignature + std::string("\0\0\0\x0c", 4) + "IHDR" + size640x384 + rest, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readPngSize(c.bytes), c.size) << c.name;
  }
}

}  // namespace
}  // namespace vorlant::testing
