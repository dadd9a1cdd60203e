#include "textfile/text_line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tests/reading_model/listing_model.h"
#include "tests/support/pipe_feeder.h"
#include "tests/support/temp_directory.h"
#include "textfile/file_error.h"
#include "textfile/text_file_error.h"

namespace vorlant {
namespace {

using testing::linesByTheRules;
using testing::PipeFeeder;
using testing::TempDirectory;
using testing::writeFile;
using namespace std::string_literals;

// Every line of an open reader, asking atEnd() before each read (twice, since
// asking must not consume anything). Afterwards the reader must refuse to read.
std::vector<std::string> readAllAskingAtEnd(TextLineReader& reader) {
  std::vector<std::string> lines;
  while (!reader.atEnd()) {
    EXPECT_FALSE(reader.atEnd()) << "a second atEnd() changed its answer";
    lines.emplace_back(reader.readLine());
  }
  EXPECT_TRUE(reader.atEnd());
  return lines;
}

// Every line of an open reader, reading until the reader refuses: the lines
// must not depend on whether atEnd() is asked.
std::vector<std::string> readAllUntilRefused(TextLineReader& reader) {
  std::vector<std::string> lines;
  for (;;) {
    try {
      lines.emplace_back(reader.readLine());
    } catch (const std::system_error& error) {
      EXPECT_EQ(error.code(), TextFileError::kReadPastEnd) << error.what();
      return lines;
    }
  }
}

// Every line of an open reader, read as the conversion reads them: one by
// readLine(), then those in memory after it by readFoundLines(), every second run
// stopped after a few lines. A line handed over must hold no LF, and every
// line handed over counts as read.
std::vector<std::string> readAllTakingFoundLines(TextLineReader& reader) {
  std::vector<std::string> lines;
  for (std::size_t run = 0; !reader.atEnd(); ++run) {
    lines.emplace_back(reader.readLine());
    const std::size_t stopAfter = run % 2 == 0 ? 3 : std::numeric_limits<std::size_t>::max();
    std::size_t taken = 0;
    reader.readFoundLines([&](std::string_view line) {
      EXPECT_EQ(line.find('\n'), std::string_view::npos) << "handed over a line with an LF";
      lines.emplace_back(line);
      return ++taken < stopAfter;
    });
    EXPECT_EQ(reader.linesRead(), lines.size());
  }
  return lines;
}

struct ListingFile {
  TempDirectory directory;
  std::string path;
  explicit ListingFile(std::string_view bytes) : path(directory / "LISTING.TXT") {
    writeFile(path, bytes);
  }
};

constexpr std::size_t kDefaultBlock = TextLineReader::kDefaultBlockSize;

std::vector<std::string> linesOf(const ListingFile& file, std::size_t blockSize) {
  TextLineReader asking = TextLineReader::open(file.path, blockSize);
  std::vector<std::string> lines = readAllAskingAtEnd(asking);
  TextLineReader reading = TextLineReader::open(file.path, blockSize);
  EXPECT_EQ(readAllUntilRefused(reading), lines)
      << "atEnd() changed what was read in blocks of " << blockSize;
  TextLineReader taking = TextLineReader::open(file.path, blockSize);
  EXPECT_EQ(readAllTakingFoundLines(taking), lines)
      << "readFoundLines() changed what was read in blocks of " << blockSize;
  return lines;
}

// The lines of a listing read in blocks of the default size. Tiny blocks,
// which put a block's end after every byte or every few, must give the same.
std::vector<std::string> linesOf(std::string_view bytes,
                                 std::initializer_list<std::size_t> tinyBlocks = {1, 2, 3, 16}) {
  ListingFile file(bytes);
  std::vector<std::string> lines = linesOf(file, kDefaultBlock);
  for (const std::size_t blockSize : tinyBlocks) {
    EXPECT_EQ(linesOf(file, blockSize), lines) << "read in blocks of " << blockSize;
  }
  return lines;
}

// A listing's bytes and the lines a reader must find in them, in order; the
// reader must be at end right after the last of them.
struct ByteCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

class ReaderByteCaseTest : public ::testing::TestWithParam<ByteCase> {};

TEST_P(ReaderByteCaseTest, FindsExactlyTheseLines) {
  EXPECT_EQ(linesOf(GetParam().bytes), GetParam().lines);
}

const ByteCase kLineEndCases[] = {
    {"CrLfAfterEachLine", "A\r\nB\r\n", {"A", "B"}},
    {"LoneCrEndsLine", "A\rB", {"A", "B"}},
    {"LfIsOrdinary", "A\nB\r\n", {"A\nB"}},
    {"CrDirectlyAfterLfIsOrdinary", "A\n\rB\r\n", {"A\n\rB"}},
    {"CrAfterSeveralLfsIsOrdinary", "A\n\n\rB\r\n", {"A\n\n\rB"}},
    {"SecondCrAfterLfCrEndsLine", "A\n\r\rB", {"A\n\r", "B"}},
    {"CrLfCrLfGivesEmptyLastLine", "A\r\n\r\n", {"A", ""}},
    {"TrailingLfIsALineOfItsOwn", "A\r\n\n", {"A", "\n"}},
    {"CrCrLfGivesEmptyLineBetween", "A\r\r\nB", {"A", "", "B"}},
    {"CrAtStartGivesEmptyLine", "\rA", {"", "A"}},
    {"LoneCr", "\r", {""}},
    {"LoneCrLf", "\r\n", {""}},
    {"LoneLf", "\n", {"\n"}},
    {"CrThenLfThenCrIsTwoLines", "A\r\n\rB", {"A", "", "B"}},
    {"LfCrLfEndsAfterOrdinaryCr", "A\n\r\nB", {"A\n\r\nB"}},
    {"LastLineWithoutLineEnd", "A\r\nB", {"A", "B"}},
    {"LastLineEndingInLf", "A\n", {"A\n"}},
    {"LastLineEndingInCr", "A\r", {"A"}},
    {"BlanksStay", "  A  \r\n \r\n", {"  A  ", " "}},
    {"EmptyFile", "", {}},
};
INSTANTIATE_TEST_SUITE_P(LineEnds, ReaderByteCaseTest, ::testing::ValuesIn(kLineEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

const ByteCase kNulCases[] = {
    {"NulDropped", "A\0B\r\n"s, {"AB"}},
    {"NulsAtBothEnds", "\0\0A\0\0\r\n"s, {"A"}},
    {"NulBetweenLfAndCrMakesCrALineEnd", "A\n\0\rB"s, {"A\n", "B"}},
    {"NulAfterCrIsNotLf", "A\r\0\nB"s, {"A", "\nB"}},
    {"OnlyNulsGiveOneEmptyLine", "\0\0\0"s, {""}},
    {"NulBeforeCrGivesEmptyLine", "\0\r\n"s, {""}},
    {"NulAfterLastLineEndGivesEmptyLine", "A\r\n\0"s, {"A", ""}},
    {"NulThenCtrlZ", "A\0\x1a"s, {"A"}},
    {"NulAfterLastLineEndIsStillALine", "A\r\n\0\x1a"s, {"A", ""}},
};
INSTANTIATE_TEST_SUITE_P(Nul, ReaderByteCaseTest, ::testing::ValuesIn(kNulCases),
                         [](const auto& info) { return std::string(info.param.name); });

const ByteCase kCtrlZCases[] = {
    {"CtrlZAfterLineEndHidesTheRest",
     "A\r\n\x1a"
     "B\r\n",
     {"A"}},
    {"CtrlZInsideLineEndsIt",
     "AB\x1a"
     "C\r\n",
     {"AB"}},
    {"CtrlZAfterLastCrLf", "A\r\n\x1a", {"A"}},
    {"CtrlZAfterLoneCr", "A\r\x1a", {"A"}},
    {"CtrlZAfterLf", "A\n\x1a", {"A\n"}},
    {"CtrlZFirst", "\x1a", {}},
    {"CtrlZFirstHidesLines",
     "\x1a"
     "A\r\nB\r\n",
     {}},
    {"CtrlZAfterEmptyLine", "A\r\n\r\n\x1a\r\n", {"A", ""}},
};
INSTANTIATE_TEST_SUITE_P(CtrlZ, ReaderByteCaseTest, ::testing::ValuesIn(kCtrlZCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every byte value that a line can hold, once.
std::string everyOrdinaryByte() {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) {
    if (byte != '\r' && byte != '\x1a') all += static_cast<char>(byte);
  }
  return all;
}

const ByteCase kByteValueCases[] = {
    {"HighBytesAndControlBytesPass",
     "\x80\xff\t\x01\x1b[1m\x7f\r\n",
     {"\x80\xff\t\x01\x1b[1m\x7f"}},
    {"EveryOrdinaryByte", everyOrdinaryByte() + "\r\n", {everyOrdinaryByte()}},
    {"EveryOrdinaryByteWithoutLineEnd", everyOrdinaryByte(), {everyOrdinaryByte()}},
};
INSTANTIATE_TEST_SUITE_P(ByteValues, ReaderByteCaseTest, ::testing::ValuesIn(kByteValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The answers of atEnd() around each line, for listings whose end the reader
// must see ahead of time (or must not).
TEST(TextLineReaderAtEndTest, AnswersBeforeAndAfterEachLine) {
  struct Row {
    std::string bytes;
    std::vector<bool> atEndBeforeEachRead;  // and once more after the last
  };
  const Row rows[] = {
      {"", {true}},
      {"\x1a", {true}},
      {"A", {false, true}},
      {"A\r\n", {false, true}},
      {"A\r\n\x1a", {false, true}},
      {"A\r\nB", {false, false, true}},
      {"A\r\n\r\n", {false, false, true}},
      {"A\r\n\r\n\x1a", {false, false, true}},
      {"A\r", {false, true}},
      {"A\rB\r", {false, false, true}},
      {"\0"s, {false, true}},
  };
  for (const Row& row : rows) {
    ListingFile file(row.bytes);
    TextLineReader reader = TextLineReader::open(file.path);
    std::vector<bool> answers;
    for (;;) {
      answers.push_back(reader.atEnd());
      if (answers.back()) break;
      reader.readLine();
    }
    EXPECT_EQ(answers, row.atEndBeforeEachRead) << ::testing::PrintToString(row.bytes);
  }
}

TEST(TextLineReaderAtEndTest, ReadingPastTheEndFailsEveryTime) {
  for (const std::string bytes : {"", "\x1a", "A\r\n",
                                  "A\r\n\x1a"
                                  "B"}) {
    ListingFile file(bytes);
    TextLineReader reader = TextLineReader::open(file.path);
    while (!reader.atEnd()) reader.readLine();
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        reader.readLine();
        ADD_FAILURE() << "read past the end of " << ::testing::PrintToString(bytes);
      } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), TextFileError::kReadPastEnd);
      }
    }
  }
}

// A line of `length` bytes that count, with `nuls` NULs spread over it.
std::string lineOfLength(std::size_t length, std::size_t nuls = 0) {
  const std::size_t nulEvery = nuls == 0 ? 0 : length / nuls;
  std::string line;
  for (std::size_t i = 0; i < length; ++i) {
    if (nulEvery != 0 && i % nulEvery == 0 && line.size() - i < nuls) line += '\0';
    line += static_cast<char>('a' + i % 26);
  }
  return line;
}

std::string withoutNuls(std::string text) {
  std::erase(text, '\0');
  return text;
}

struct LimitCase {
  const char* name;
  std::string prefix;  // lines before the long one
  std::size_t length;  // bytes of the long line that count
  std::size_t nuls;    // NULs inside it, which do not count
  std::string lineEnd;
  bool fits;
};

void expectLongLineRead(const ListingFile& file, const LimitCase& row, const std::string& longLine,
                        std::size_t blockSize) {
  TextLineReader reader = TextLineReader::open(file.path, blockSize);
  std::size_t prefixLines = std::count(row.prefix.begin(), row.prefix.end(), '\r');
  for (; prefixLines != 0; --prefixLines) reader.readLine();
  if (row.fits) {
    EXPECT_EQ(reader.readLine(), withoutNuls(longLine));
    // A Ctrl-Z hides the line after it.
    if (row.lineEnd != "\x1a") {
      EXPECT_EQ(reader.readLine(), "Z");
    }
    EXPECT_TRUE(reader.atEnd());
  } else {
    try {
      reader.readLine();
      ADD_FAILURE() << "a line of " << row.length << " bytes was read";
    } catch (const std::system_error& error) {
      EXPECT_EQ(error.code(), TextFileError::kLineTooLong);
    }
  }
}

class ReaderLineLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ReaderLineLimitTest, AcceptsUpTo32767Bytes) {
  const LimitCase& row = GetParam();
  const std::string longLine = lineOfLength(row.length, row.nuls);
  ASSERT_EQ(withoutNuls(longLine).size(), row.length);
  ASSERT_EQ(longLine.size() - row.length, row.nuls);
  ListingFile file(row.prefix + longLine + row.lineEnd + "Z\r\n");
  // A small block makes the long line span many reads.
  for (const std::size_t blockSize : {kDefaultBlock, std::size_t{61}}) {
    SCOPED_TRACE(::testing::Message() << "blocks of " << blockSize);
    expectLongLineRead(file, row, longLine, blockSize);
  }
}

// A regular file is read in whole blocks; a prefix of this length puts the
// long line across the end of the first block of the default size.
std::string prefixOfLength(std::size_t bytes) {
  std::string prefix;
  while (bytes - prefix.size() > 1000) prefix += std::string(998, 'p') + "\r\n";
  prefix += std::string(bytes - prefix.size() - 2, 'q') + "\r\n";
  return prefix;
}
const std::string kAcrossBoundary = prefixOfLength(kDefaultBlock - 20000);

const LimitCase kLimitCases[] = {
    {"Exactly32767", "", 32767, 0, "\r\n", true},
    {"Exactly32768", "", 32768, 0, "\r\n", false},
    {"Far over", "", 100000, 0, "\r\n", false},
    {"WithNuls32767", "", 32767, 300, "\r\n", true},
    {"WithNuls32768", "", 32768, 300, "\r\n", false},
    {"AcrossBufferBoundary32767", kAcrossBoundary, 32767, 0, "\r\n", true},
    {"AcrossBufferBoundary32768", kAcrossBoundary, 32768, 0, "\r\n", false},
    {"AcrossBufferBoundaryWithNuls32767", kAcrossBoundary, 32767, 5000, "\r\n", true},
    {"AcrossBufferBoundaryWithNuls32768", kAcrossBoundary, 32768, 5000, "\r\n", false},
    {"EndedByCtrlZ32767", "", 32767, 0, "\x1a", true},
    {"EndedByCtrlZ32768", "", 32768, 0, "\x1a", false},
};
INSTANTIATE_TEST_SUITE_P(Limit, ReaderLineLimitTest, ::testing::ValuesIn(kLimitCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::erase(name, ' ');
                           return name;
                         });

// A last line without line end, at the physical end of the file.
TEST(TextLineReaderLimitTest, LastLineWithoutLineEnd) {
  for (const std::size_t length : {std::size_t{32767}, std::size_t{32768}}) {
    ListingFile file("A\r\n" + lineOfLength(length));
    TextLineReader reader = TextLineReader::open(file.path);
    EXPECT_EQ(reader.readLine(), "A");
    if (length == 32767) {
      EXPECT_EQ(reader.readLine(), lineOfLength(length));
      EXPECT_TRUE(reader.atEnd());
    } else {
      EXPECT_THROW(reader.readLine(), std::system_error);
    }
  }
}

// A tricky run of bytes placed so that the end of the reader's first block
// falls at each of its positions in turn, and the same run placed well inside
// the block, must read alike.
TEST(TextLineReaderBufferTest, LinesCrossingTheFirstReadBoundary) {
  const std::string tail = "A\r\nB\n\rC\0D\r\rE\n\0\rF\r\n\r\n\n\rG"s;
  const std::vector<std::string> tailLines = {"A", "B\n\rCD", "", "E\n", "F", "", "\n\rG"};
  constexpr std::size_t kFirstRead = kDefaultBlock;
  for (std::size_t split = 0; split <= tail.size(); ++split) {
    const std::string prefix = prefixOfLength(kFirstRead - split);
    std::vector<std::string> expected = linesOf(prefix, {});
    expected.insert(expected.end(), tailLines.begin(), tailLines.end());
    EXPECT_EQ(linesOf(prefix + tail, {}), expected) << "split before tail byte " << split;
  }
  // The same with blocks that end inside the run, once or many times.
  ListingFile file(tail);
  for (std::size_t blockSize = 1; blockSize <= tail.size(); ++blockSize) {
    EXPECT_EQ(linesOf(file, blockSize), tailLines) << "read in blocks of " << blockSize;
  }
}

TEST(TextLineReaderBufferTest, CrEndingTheFirstReadWithItsLfInTheNext) {
  // A line whose CR is the last byte of the first block, then lines that
  // start with the LF that belongs to that CR, or with one that does not:
  // in a block of the default size and in one just as long as the line.
  const std::string lastLine = "LAST-LINE\r";
  struct Head {
    std::string bytes;
    std::size_t blockSize;
  };
  const Head heads[] = {
      {prefixOfLength(kDefaultBlock - lastLine.size()) + lastLine, kDefaultBlock},
      {lastLine, lastLine.size()},
  };
  struct Row {
    std::string next;
    std::vector<std::string> lines;
  };
  const Row rows[] = {
      {"\nNEXT\r\n", {"NEXT"}}, {"\n", {}},   {"\n\n", {"\n"}}, {"NEXT", {"NEXT"}},
      {"\r\n", {""}},           {"\x1a", {}}, {"\n\x1a", {}},   {"\0\nNEXT"s, {"\nNEXT"}},
  };
  for (const Head& head : heads) {
    ASSERT_EQ(head.bytes.size(), head.blockSize);
    const std::vector<std::string> headLines = linesOf(ListingFile(head.bytes), head.blockSize);
    ASSERT_EQ(headLines.back(), "LAST-LINE");
    for (const Row& row : rows) {
      std::vector<std::string> expected = headLines;
      expected.insert(expected.end(), row.lines.begin(), row.lines.end());
      EXPECT_EQ(linesOf(ListingFile(head.bytes + row.next), head.blockSize), expected)
          << ::testing::PrintToString(row.next) << " after a block of " << head.blockSize;
    }
  }
}

// Random listings that are mostly line-end bytes and NULs, with long
// stretches of text now and then, so that every combination occurs. With
// `endEarly`, a Ctrl-Z somewhere in the last quarter hides the rest.
std::string randomListing(std::mt19937& random, std::size_t size, bool endEarly) {
  static constexpr char kAlphabet[] = {'\r', '\n', '\0', '\r', '\n', 'a', 'b', '\xff', ' ', '\t'};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 1);
  std::uniform_int_distribution<std::size_t> permille(0, 999);
  std::string bytes;
  while (bytes.size() < size) {
    const std::size_t roll = permille(random);
    bytes += roll < 4 ? std::string(permille(random) * 10, 'x')
                      : std::string(1, kAlphabet[pick(random)]);
  }
  if (endEarly) bytes[size - 1 - permille(random) * size / 4000] = '\x1a';
  return bytes;
}

class ReaderRandomListingTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(ReaderRandomListingTest, ReadsFromAFileAsTheRulesSay) {
  std::mt19937 random(GetParam());
  const std::string bytes = randomListing(random, 600 * 1024, GetParam() % 2 == 0);
  const std::vector<std::string> lines = linesOf(bytes, {61, 4093});
  EXPECT_EQ(lines, linesByTheRules(bytes));
  for (const std::string& line : lines) {
    ASSERT_EQ(line.find_first_of("\0\x1a"s), std::string::npos);
    for (std::size_t cr = line.find('\r'); cr != std::string::npos; cr = line.find('\r', cr + 1)) {
      ASSERT_TRUE(cr > 0 && line[cr - 1] == '\n') << "a CR that should have ended the line";
    }
  }
}

TEST_P(ReaderRandomListingTest, ReadsFromAPipeAsTheRulesSay) {
  std::mt19937 random(GetParam());
  const std::string bytes = randomListing(random, 300 * 1024, GetParam() % 2 == 0);
  std::vector<std::string> lines;
  {
    PipeFeeder feeder(bytes, GetParam());
    TextLineReader reader = TextLineReader::open(feeder.readingEndName());
    lines = readAllAskingAtEnd(reader);
  }
  EXPECT_EQ(lines, linesByTheRules(bytes));
}

INSTANTIATE_TEST_SUITE_P(Seeds, ReaderRandomListingTest, ::testing::Range(1u, 9u));

// A failure while lines in memory are handed over leaves the reader with
// the lines handed over read, and the rest still to come.
TEST(TextLineReaderFoundLinesTest, AFailureInTheTakerKeepsWhatWasHandedOver) {
  // Enough lines that the ones after the first are in memory with it.
  std::string bytes;
  for (int line = 1; line <= 40; ++line) bytes += "line " + std::to_string(line) + "\r\n";
  const ListingFile file(bytes);
  TextLineReader reader = TextLineReader::open(file.path);
  EXPECT_EQ(reader.readLine(), "line 1");
  std::vector<std::string> taken;
  EXPECT_THROW(reader.readFoundLines([&](std::string_view line) {
    taken.emplace_back(line);
    if (line == "line 5") throw std::runtime_error("taker failed");
    return true;
  }),
               std::runtime_error);
  EXPECT_EQ(taken, (std::vector<std::string>{"line 2", "line 3", "line 4", "line 5"}));
  EXPECT_EQ(reader.linesRead(), 5u);
  EXPECT_EQ(reader.readLine(), "line 6");
}

// A line in memory is handed over up to the longest a line may be; a
// longer one is left to readLine(), which refuses it.
TEST(TextLineReaderFoundLinesTest, HandsOverNoLineOverTheLimit) {
  std::string bytes;
  std::vector<std::string> expected;
  for (int line = 1; line <= 40; ++line) {
    expected.push_back("line " + std::to_string(line));
    bytes += expected.back() + "\r\n";
  }
  expected.emplace_back(TextLineReader::kMaxLineLength, 'y');
  bytes += expected.back() + "\r\n" + std::string(TextLineReader::kMaxLineLength + 1, 'x') +
           "\r\nafter\r\n";
  const ListingFile file(bytes);
  TextLineReader reader = TextLineReader::open(file.path);
  std::vector<std::string> lines{std::string(reader.readLine())};
  reader.readFoundLines([&](std::string_view line) {
    lines.emplace_back(line);
    return true;
  });
  EXPECT_EQ(lines, expected);
  try {
    reader.readLine();
    ADD_FAILURE() << "a line over the limit was read";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), TextFileError::kLineTooLong);
  }
}

// A failure names the file as it was given, says what was being done and,
// while reading, which line was being read.
TEST(TextLineReaderFailureTest, NamesTheFileTheOperationAndTheLine) {
  struct Row {
    std::string bytes;
    int linesBefore;  // read before the failing one
    std::error_code code;
  };
  const Row rows[] = {
      {"", 0, make_error_code(TextFileError::kReadPastEnd)},
      {"A\r\nB\r\n", 2, make_error_code(TextFileError::kReadPastEnd)},
      {"A\r\nB\r\n" + std::string(40000, 'x'), 2, make_error_code(TextFileError::kLineTooLong)},
      {"A\r\n" + std::string(40000, 'x') + "\r\n", 1, make_error_code(TextFileError::kLineTooLong)},
      // LF bytes in a line too long: a listing with Unix line ends, most
      // likely. Found whether the line is cut off, ends at a CR, or is put
      // together around NULs.
      {"A\r\n" + std::string(20000, 'x') + "\n" + std::string(20000, 'y'), 1,
       make_error_code(TextFileError::kLineTooLongWithLineFeeds)},
      {"x\n" + std::string(40000, 'x') + "\r\n", 0,
       make_error_code(TextFileError::kLineTooLongWithLineFeeds)},
      {std::string("x\n\0", 3) + std::string(40000, 'x') + "\r\n", 0,
       make_error_code(TextFileError::kLineTooLongWithLineFeeds)},
  };
  for (const Row& row : rows) {
    const ListingFile file(row.bytes);
    TextLineReader reader = TextLineReader::open(file.path);
    for (int line = 0; line < row.linesBefore; ++line) reader.readLine();
    EXPECT_EQ(reader.linesRead(), static_cast<std::uint64_t>(row.linesBefore));
    try {
      reader.readLine();
      ADD_FAILURE() << "read";
    } catch (const FileError& error) {
      EXPECT_EQ(error.code(), row.code);
      EXPECT_EQ(error.operation(), FileOperation::kRead);
      EXPECT_EQ(error.name(), file.path);
      EXPECT_EQ(error.lineNumber(), static_cast<std::uint64_t>(row.linesBefore + 1));
    }
  }
  try {
    TextLineReader::open("no such listing");
    ADD_FAILURE() << "opened";
  } catch (const FileError& error) {
    EXPECT_EQ(error.operation(), FileOperation::kOpen);
    EXPECT_EQ(error.name(), "no such listing");
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
  }
}

}  // namespace
}  // namespace vorlant
