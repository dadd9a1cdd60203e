#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "textfile/text_line_reader.h"

namespace vorlant::fuzz {

// The reading rules for a DOS-style listing, written as plainly as possible:
// one byte at a time, no buffer, no fast paths. The fuzzers hold the real
// reader and the real conversion against it.
class ListingModel {
 public:
  static constexpr std::size_t kMaxLineLength = TextLineReader::kMaxLineLength;

  enum class Failure { kNone, kReadPastEnd, kLineTooLong };

  explicit ListingModel(std::string_view bytes) noexcept : bytes_(bytes) {}

  // No byte left, or the next one is a Ctrl-Z.
  bool atEnd() const noexcept;

  // The next line; nullopt when the read fails, with failure() telling why.
  // Nothing is read after a failure. The view stays valid until the next call.
  std::optional<std::string_view> readLine();

  Failure failure() const noexcept { return failure_; }

 private:
  std::string_view bytes_;
  std::size_t next_ = 0;
  Failure failure_ = Failure::kNone;
  std::string line_;
};

// What a run of the program over a listing must leave behind when nothing
// but the listing itself can go wrong.
struct ExpectedConversion {
  enum class Ending { kClosingBlock, kListingEnded, kFailed };
  Ending ending = Ending::kFailed;
  std::string bulletin;
  // Conversion passes: one spinner and progress message each.
  std::size_t passes = 0;
};

// The conversion of `listing` by the line rules of the bulletin: forms chosen
// from the line and the lines before it, entries cut into six columns, and a
// closing block of the "*" line and the four after it.
ExpectedConversion expectConversion(std::string_view listing);

}  // namespace vorlant::fuzz
