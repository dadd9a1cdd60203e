#include "system/byte_scan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace vorlant::byte_scan {
namespace {

// Lengths and offsets on both sides of each place where a scan changes its
// step: the sixteen-byte stride, the four strides of a round, and the bytes
// left over after the last whole stride.
const std::vector<std::size_t> kLengths = {0,  1,  2,  7,  8,  15, 16, 17,  31,  32,  33,
                                           47, 48, 49, 63, 64, 65, 79, 127, 128, 129, 200};

std::vector<std::size_t> offsetsIn(std::size_t length) {
  std::vector<std::size_t> offsets;
  for (std::size_t offset = 0; offset < length; ++offset) offsets.push_back(offset);
  return offsets;
}

TEST(FindLineEndsTest, FindsEachCrWhereverItStands) {
  for (const std::size_t length : kLengths) {
    for (const std::size_t cr : offsetsIn(length)) {
      std::string bytes(length, 'x');
      bytes[cr] = '\r';
      std::size_t found[4] = {};
      ASSERT_EQ(findLineEnds(bytes.data(), 0, length, found, 4).count, 1u)
          << "CR at " << cr << " of " << length;
      EXPECT_EQ(found[0], cr) << "of " << length;
    }
    std::size_t found[1] = {};
    EXPECT_EQ(findLineEnds(std::string(length, 'x').data(), 0, length, found, 1).count, 0u)
        << length;
  }
}

// Every CR of a stretch between `from` and `to`, in order, counted from the
// start of the bytes; none outside it.
TEST(FindLineEndsTest, FindsAllInTheirOrderWithinTheStretch) {
  std::string bytes(200, 'x');
  std::vector<std::size_t> crs;
  for (std::size_t at = 0; at < bytes.size(); at += 7) {
    bytes[at] = '\r';
    crs.push_back(at);
  }
  for (const std::size_t from :
       {std::size_t{0}, std::size_t{1}, std::size_t{17}, std::size_t{63}}) {
    for (const std::size_t to : {std::size_t{64}, std::size_t{129}, std::size_t{200}}) {
      std::vector<std::size_t> expected;
      for (const std::size_t cr : crs) {
        if (cr >= from && cr < to) expected.push_back(cr);
      }
      std::vector<std::size_t> found(bytes.size());
      found.resize(findLineEnds(bytes.data(), from, to, found.data(), found.size()).count);
      EXPECT_EQ(found, expected) << "from " << from << " to " << to;
    }
  }
}

// No more than `capacity` are put out, and they are the first ones.
TEST(FindLineEndsTest, StopsAtItsCapacity) {
  const std::string bytes(150, '\r');
  for (const std::size_t capacity : {std::size_t{1}, std::size_t{3}, std::size_t{64},
                                     std::size_t{65}, std::size_t{149}, std::size_t{150}}) {
    std::vector<std::size_t> found(capacity + 1, 999);
    EXPECT_EQ(findLineEnds(bytes.data(), 0, bytes.size(), found.data(), capacity).count, capacity);
    for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(found[i], i) << capacity;
    EXPECT_EQ(found[capacity], 999u) << "written past the capacity " << capacity;
  }
}

// Lines of 75 bytes and CR LF, as listings have them, with an LF inside one of
// them at each place: no such LF stands before the position told.
TEST(FindLineEndsTest, TellsWhereAnLfInsideALineMayStand) {
  std::string lines;
  while (lines.size() < 400) lines += std::string(75, 'x') + "\r\n";
  std::vector<std::size_t> found(lines.size());
  const LineEnds none = findLineEnds(lines.data(), 0, lines.size(), found.data(), found.size());
  EXPECT_EQ(none.count, lines.size() / 77);
#if defined(__SSE2__)
  // Where the scan looks at LFs, a listing without stray ones is told so up
  // to its last round at least.
  EXPECT_GE(none.lineFeedsFrom, lines.size() - 64);
#endif
  for (std::size_t at = 0; at < lines.size(); ++at) {
    if (lines[at] != 'x') continue;
    for (const std::size_t capacity : {std::size_t{2}, found.size()}) {
      std::string bytes = lines;
      bytes[at] = '\n';
      const LineEnds ends = findLineEnds(bytes.data(), 0, bytes.size(), found.data(), capacity);
      EXPECT_LE(ends.lineFeedsFrom, at) << "LF at " << at << ", capacity " << capacity;
    }
  }
}

TEST(FindLineStopTest, StopsAtTheFirstCrNulOrCtrlZ) {
  for (const char stop : {kCarriageReturn, kNul, kCtrlZ}) {
    for (const std::size_t length : kLengths) {
      for (const std::size_t at : offsetsIn(length)) {
        // LFs and other bytes near the ones that stop it do not.
        std::string bytes(length, '\n');
        for (std::size_t i = 0; i < length; i += 3) bytes[i] = '\x1b';
        bytes[at] = stop;
        if (at + 1 < length) bytes[at + 1] = kCarriageReturn;
        const char* begin = bytes.data();
        EXPECT_EQ(findLineStop(begin, begin + length) - begin, static_cast<std::ptrdiff_t>(at))
            << static_cast<int>(stop) << " at " << at << " of " << length;
      }
      const std::string none(length, 'x');
      EXPECT_EQ(findLineStop(none.data(), none.data() + length), none.data() + length) << length;
    }
  }
}

TEST(SkipNulsTest, StopsAtTheFirstOtherByte) {
  for (const std::size_t length : kLengths) {
    for (const std::size_t at : offsetsIn(length)) {
      std::string bytes(length, '\0');
      bytes[at] = (at % 2 == 0) ? 'x' : '\r';
      const char* begin = bytes.data();
      EXPECT_EQ(skipNuls(begin, begin + length) - begin, static_cast<std::ptrdiff_t>(at))
          << at << " of " << length;
    }
    const std::string nuls(length, '\0');
    EXPECT_EQ(skipNuls(nuls.data(), nuls.data() + length), nuls.data() + length) << length;
  }
}

TEST(CountTrailingBlanksTest, CountsOnlyTheBlanksAtTheEnd) {
  for (const std::size_t length : kLengths) {
    for (std::size_t blanks = 0; blanks <= length; ++blanks) {
      // Blanks before the last other byte, and tabs, do not count.
      std::string bytes(length - blanks, ' ');
      if (!bytes.empty()) bytes.back() = (blanks % 2 == 0) ? '\t' : 'x';
      bytes += std::string(blanks, ' ');
      EXPECT_EQ(countTrailingBlanks(bytes), blanks) << blanks << " of " << length;
    }
  }
}

}  // namespace
}  // namespace vorlant::byte_scan
