/*
 * Predicts by slow, direct steps which lines a listing must read as and which bulletin it must
 * become. expectConversion() pulls lines from a ListingModel one at a time, picks a form for each
 * from its first byte and those of earlier lines, and appends the result with a CR LF. A failed
 * read sticks in the model and ends the conversion with the bulletin built so far.
 */
#include "fuzz/listing_model.h"

namespace vorlant::fuzz {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = '\x1a';

// The first byte of a line as the form rules see it: -1 for an empty line.
int firstByte(std::string_view line) {
  return line.empty() ? -1 : static_cast<unsigned char>(line[0]);
}

// Positions counted from 1, as in a column table; shorter lines give what
// they have of the range.
std::string_view columnSlice(std::string_view line, std::size_t firstPosition, std::size_t length) {
  if (line.size() < firstPosition) return {};
  return line.substr(firstPosition - 1, length);
}

void appendEntryRow(std::string& bulletin, std::string_view line) {
  // Trailing spaces go from the last column only; the five before it keep their padding. Every @X
  // code is written even when a short line leaves its column empty.
  std::string_view last = columnSlice(line, 66, std::string_view::npos);
  while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
  bulletin.append("@X0F").append(columnSlice(line, 1, 34));
  bulletin.append("@X0B").append(columnSlice(line, 35, 5));
  bulletin.append("@X09").append(columnSlice(line, 40, 14));
  bulletin.append("@X0E").append(columnSlice(line, 54, 7));
  bulletin.append("@X0D").append(columnSlice(line, 61, 5));
  bulletin.append("@X0C").append(last);
}

}  // namespace

bool ListingModel::atEnd() const noexcept {
  return next_ == bytes_.size() || bytes_[next_] == kCtrlZ;
}

std::optional<std::string_view> ListingModel::readLine() {
  if (failure_ != Failure::kNone) return std::nullopt;
  if (atEnd()) {
    failure_ = Failure::kReadPastEnd;
    return std::nullopt;
  }
  line_.clear();
  bool lastWasLineFeed = false;
  while (!atEnd()) {
    const char byte = bytes_[next_++];
    if (byte == '\0') {
      lastWasLineFeed = false;
      continue;
    }
    // Directly after an LF a CR is data: in LF CR CR LF the first CR is kept and the second ends
    // the line, taking the last LF with it. A NUL between LF and CR undoes this.
    if (byte == kCr && !lastWasLineFeed) {
      if (next_ < bytes_.size() && bytes_[next_] == kLf) ++next_;
      break;
    }
    line_ += byte;
    lastWasLineFeed = byte == kLf;
  }
  if (line_.size() > kMaxLineLength) {
    failure_ = Failure::kLineTooLong;
    return std::nullopt;
  }
  return line_;
}

ExpectedConversion expectConversion(std::string_view listing) {
  using Ending = ExpectedConversion::Ending;
  ExpectedConversion expected;
  ListingModel reader(listing);
  int previous = -1;
  int secondPrevious = -1;
  int thirdPrevious = -1;
  for (;;) {
    // Counted before the read, so a pass whose read fails counts too: an empty listing gives one
    // pass and kFailed.
    ++expected.passes;
    const std::optional<std::string_view> line = reader.readLine();
    if (!line) return expected;
    const int first = firstByte(*line);
    if (first == '*') {
      expected.bulletin.append("@X0B").append(*line).append("\r\n");
      for (int copied = 0; copied < 4; ++copied) {
        const std::optional<std::string_view> blockLine = reader.readLine();
        if (!blockLine) return expected;
        expected.bulletin.append("@X0B").append(*blockLine).append("\r\n");
      }
      expected.ending = Ending::kClosingBlock;
      return expected;
    }
    if (first == -1) {
      // An empty line: nothing but its line end.
    } else if (first == '=' || first == '-') {
      expected.bulletin.append("@X0A").append(*line);
    } else if (previous == '=' || (previous == -1 && thirdPrevious != '=') || previous == '\t') {
      expected.bulletin.append("@X0E").append(*line);
    } else {
      // After a "=" line, a title and an empty line, previous is -1 but thirdPrevious is '=', so
      // the fourth line becomes a row.
      appendEntryRow(expected.bulletin, *line);
    }
    expected.bulletin += "\r\n";
    thirdPrevious = secondPrevious;
    secondPrevious = previous;
    previous = first;
    if (reader.atEnd()) {
      expected.ending = Ending::kListingEnded;
      return expected;
    }
  }
}

}  // namespace vorlant::fuzz
