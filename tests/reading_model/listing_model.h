#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "textfile/text_line_reader.h"

namespace vorlant::testing {

// The reading rules for a DOS-style listing, written as plainly as possible:
// one byte at a time, no buffer, no fast paths. The reader's tests and the
// fuzzers hold the real reader, and the whole conversion, against it.
class ListingModel {
 public:
  static constexpr std::size_t kMaxLineLength = TextLineReader::kMaxLineLength;

  enum class Failure { kNone, kReadPastEnd, kLineTooLong };

  explicit ListingModel(std::string_view bytes);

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

// Every line of `bytes` by the rules, up to the end of the data or the first
// line too long.
std::vector<std::string> linesByTheRules(std::string_view bytes);

}  // namespace vorlant::testing
