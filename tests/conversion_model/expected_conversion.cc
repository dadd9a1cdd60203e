/*
 * Models the conversion independently of file handling: it reads a listing line by line, picks
 * each line's form from its first byte and those of up to three lines before it, and appends the
 * coded text to the expected bulletin. Each finished line also records the bulletin's size. The
 * ending starts as kFailed and changes only when the closing block is complete or the listing ends
 * after an ordinary line.
 */
#include "tests/conversion_model/expected_conversion.h"

#include <optional>

#include "tests/conversion_model/expected_output.h"
#include "tests/reading_model/listing_model.h"

namespace vorlant::testing {
namespace {

// The first byte of a line as the form rules see it: -1 for an empty line.
int firstByte(std::string_view line) {
  // The cast keeps bytes from 0x80 up from turning negative, where 0xFF would look like an empty
  // line.
  return line.empty() ? -1 : static_cast<unsigned char>(line[0]);
}

// Positions counted from 1, as in a column table; shorter lines give what
// they have of the range.
std::string_view columnSlice(std::string_view line, std::size_t firstPosition, std::size_t length) {
  // The test also keeps substr() from throwing on a start past the end. A line of 40 characters
  // gives one character for position 40 and nothing for position 54.
  if (line.size() < firstPosition) return {};
  return line.substr(firstPosition - 1, length);
}

void endLine(ExpectedConversion& expected) {
  expected.bulletin.append("\r\n");
  expected.lineEnds.push_back(expected.bulletin.size());
}

void addLine(ExpectedConversion& expected, std::string_view code, std::string_view text) {
  expected.bulletin.append(code).append(text);
  endLine(expected);
}

// The columns cover positions 1-34, 35-39, 40-53, 54-60, 61-65 and 66 to the end. All six colour
// codes are written even when a short line leaves columns empty, and only the last column loses
// its trailing spaces.
void addEntryRow(ExpectedConversion& expected, std::string_view line) {
  std::string_view last = columnSlice(line, 66, std::string_view::npos);
  while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
  std::string& row = expected.bulletin;
  row.append("@X0F").append(columnSlice(line, 1, 34));
  row.append("@X0B").append(columnSlice(line, 35, 5));
  row.append("@X09").append(columnSlice(line, 40, 14));
  row.append("@X0E").append(columnSlice(line, 54, 7));
  row.append("@X0D").append(columnSlice(line, 61, 5));
  row.append("@X0C").append(last);
  endLine(expected);
}

}  // namespace

ExpectedConversion expectConversion(std::string_view listing) {
  using Ending = ExpectedConversion::Ending;
  ExpectedConversion expected;
  // Enough for most listings at once: the codes make a bulletin longer.
  expected.bulletin.reserve(2 * listing.size() + 64);
  ListingModel reader(listing);
  int previous = -1;
  int secondPrevious = -1;
  int thirdPrevious = -1;
  for (;;) {
    // Counted before the read, so a pass that gets no line still counts; the four lines copied
    // after a "*" line belong to its pass.
    ++expected.passes;
    const std::optional<std::string_view> line = reader.readLine();
    if (!line) return expected;
    const int first = firstByte(*line);
    if (first == '*') {
      addLine(expected, "@X0B", *line);
      for (int copied = 0; copied < 4; ++copied) {
        const std::optional<std::string_view> blockLine = reader.readLine();
        // A block cut short keeps the lines already added, but the ending stays kFailed.
        if (!blockLine) return expected;
        addLine(expected, "@X0B", *blockLine);
      }
      expected.ending = Ending::kClosingBlock;
      return expected;
    }
    if (first == -1) {
      addLine(expected, "", "");  // an empty line: nothing but its line end
    } else if (first == '=' || first == '-') {
      addLine(expected, "@X0A", *line);
    } else if (previous == '=' || (previous == -1 && thirdPrevious != '=') || previous == '\t') {
      // Follows a "=" line, a line starting with a tab, or an empty line or the listing's start,
      // unless the line three back began with "=". After "=", "A" and an empty line, the next text
      // line is therefore an entry row.
      addLine(expected, "@X0E", *line);
    } else {
      addEntryRow(expected, *line);
    }
    // Oldest first, so that each value moves back one line before it is overwritten.
    thirdPrevious = secondPrevious;
    secondPrevious = previous;
    previous = first;
    if (reader.atEnd()) {
      expected.ending = Ending::kListingEnded;
      return expected;
    }
  }
}

bool isExpectedPlainScreen(std::string_view screen, const ExpectedConversion& expected) {
  // Both other endings, kListingEnded and kFailed, expect the usage text.
  const bool completed = expected.ending == ExpectedConversion::Ending::kClosingBlock;
  return plain::isScreen(screen, static_cast<int>(expected.passes),
                         completed ? plain::completion() : plain::usage());
}

}  // namespace vorlant::testing
