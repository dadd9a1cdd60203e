// Reads arbitrary bytes as a listing and holds every line against the reading
// rules: no NUL, no CR but one directly after an LF of the same line, nothing
// from a Ctrl-Z on, no line over 32,767 bytes, exactly the lines a plain
// byte-by-byte reading gives, and the same lines whether or not the caller
// asks atEnd() between reads.
//
// The first byte of an input says how to read the rest, the listing:
//   bits 0-6: the block size, 1 + their value, so that the ends of blocks
//             fall anywhere in a small listing (a longer one gets blocks
//             larger by its size / 16, which keeps the reads few);
//   bit 7:    read until a read fails, never asking atEnd(); otherwise ask
//             it (twice, since asking must consume nothing) before every
//             read, as the conversion does.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "tests/reading_model/listing_model.h"
#include "tests/support/memory_file.h"
#include "textfile/text_file_error.h"
#include "textfile/text_line_reader.h"

namespace vorlant::fuzz {
namespace {

using testing::ListingModel;

ListingModel::Failure failureOf(const std::system_error& error) {
  if (error.code() == TextFileError::kReadPastEnd) return ListingModel::Failure::kReadPastEnd;
  if (error.code() == TextFileError::kLineTooLong ||
      error.code() == TextFileError::kLineTooLongWithLineFeeds) {
    return ListingModel::Failure::kLineTooLong;
  }
  check(false, "a listing in memory fails only by its end or a line too long");
  return ListingModel::Failure::kNone;
}

// A line, or the failure that came instead of it.
struct ReadResult {
  std::string_view line;
  ListingModel::Failure failure = ListingModel::Failure::kNone;
};

ReadResult readOneLine(TextLineReader& reader) {
  try {
    return {reader.readLine()};
  } catch (const std::system_error& error) {
    return {{}, failureOf(error)};
  }
}

void checkLineKeepsTheRules(std::string_view line, std::size_t& bytesBefore,
                            std::size_t firstCtrlZ) {
  check(line.size() <= TextLineReader::kMaxLineLength, "no line is over 32,767 bytes");
  check(line.find('\0') == std::string_view::npos, "no line holds a NUL");
  check(line.find('\x1a') == std::string_view::npos, "no line holds a Ctrl-Z");
  for (std::size_t i = line.find('\r'); i != std::string_view::npos; i = line.find('\r', i + 1)) {
    check(i > 0 && line[i - 1] == '\n', "a CR in a line comes directly after an LF");
  }
  bytesBefore += line.size();
  check(bytesBefore <= firstCtrlZ, "nothing is read from a Ctrl-Z on");
}

// Reads the whole listing and fails where and why the rules fail.
void readAsTheRulesSay(TextLineReader& reader, std::string_view listing, bool asksAtEnd) {
  ListingModel model(listing);
  const std::size_t firstCtrlZ = listing.find('\x1a');
  std::size_t bytesRead = 0;
  for (;;) {
    if (asksAtEnd) {
      const bool atEnd = reader.atEnd();
      check(reader.atEnd() == atEnd, "atEnd() gives the same answer when asked again");
      check(atEnd == model.atEnd(), "atEnd() is true exactly at the end of the data or a Ctrl-Z");
    }
    const ReadResult result = readOneLine(reader);
    const std::optional<std::string_view> expected = model.readLine();
    check(result.failure == model.failure(),
          "readLine() fails where the rules say it does, for their reason");
    if (!expected) break;
    check(result.line == *expected, "readLine() gives the line the rules give");
    checkLineKeepsTheRules(result.line, bytesRead, firstCtrlZ);
  }
  reader.close();
}

}  // namespace
}  // namespace vorlant::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlant;
  using namespace vorlant::fuzz;
  if (size == 0) return 0;
  static testing::MemoryFile file("listing");
  const std::uint8_t how = data[0];
  const std::string_view listing = bytesAfter(data, size, 1);
  file.replace(listing);

  TextLineReader reader =
      TextLineReader::open(file.path(), blockSizeFor(how & 0x7Fu, listing.size()));
  readAsTheRulesSay(reader, listing, (how & 0x80u) == 0);
  return 0;
}
