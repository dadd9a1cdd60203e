#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorlant::testing {

struct PngSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PngSize&, const PngSize&) = default;
};

// The image size that a PNG file's header gives: the PNG signature followed
// by the IHDR chunk, which PNG requires first. Empty when `bytes` does not
// begin that way.
std::optional<PngSize> readPngSize(std::string_view bytes);

}  // namespace vorlant::testing
