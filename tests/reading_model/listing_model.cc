#include "tests/reading_model/listing_model.h"

#include <algorithm>

namespace vorlant::testing {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = '\x1a';

}  // namespace

ListingModel::ListingModel(std::string_view bytes) : bytes_(bytes) {
  // Room for the longest line the bytes can give, taken once.
  line_.reserve(std::min(bytes.size(), kMaxLineLength + 1));
}

bool ListingModel::atEnd() const noexcept {
  return next_ == bytes_.size() || bytes_[next_] == kCtrlZ;
}

std::optional<std::string_view> ListingModel::readLine() {
  if (failure_ != Failure::kNone) return std::nullopt;
  if (atEnd()) {
    failure_ = Failure::kReadPastEnd;
    return std::nullopt;
  }
  // Byte by byte; the bytes that stay in the line are copied a run at a time,
  // from `kept` up to the byte that breaks the run.
  line_.clear();
  std::size_t kept = next_;
  bool lastWasLineFeed = false;
  for (; next_ != bytes_.size() && bytes_[next_] != kCtrlZ; ++next_) {
    const char byte = bytes_[next_];
    if (byte == '\0') {
      line_.append(bytes_.data() + kept, next_ - kept);
      kept = next_ + 1;
      lastWasLineFeed = false;
    } else if (byte == kCr && !lastWasLineFeed) {
      break;
    } else {
      lastWasLineFeed = byte == kLf;
    }
  }
  line_.append(bytes_.data() + kept, next_ - kept);
  if (next_ != bytes_.size() && bytes_[next_] == kCr) {
    ++next_;
    if (next_ < bytes_.size() && bytes_[next_] == kLf) ++next_;
  }
  if (line_.size() > kMaxLineLength) {
    failure_ = Failure::kLineTooLong;
    return std::nullopt;
  }
  return line_;
}

std::vector<std::string> linesByTheRules(std::string_view bytes) {
  ListingModel model(bytes);
  std::vector<std::string> lines;
  while (!model.atEnd()) {
    const std::optional<std::string_view> line = model.readLine();
    if (!line) break;
    lines.emplace_back(*line);
  }
  return lines;
}

}  // namespace vorlant::testing
