#include "system/byte_scan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <span>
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

// The line ends a scan of [from, to) of `bytes` puts out, at most
// `capacity` of them.
std::vector<std::size_t> scan(const std::string& bytes, std::size_t from, std::size_t to,
                              std::size_t capacity) {
  std::vector<std::size_t> found(capacity + 1, 999);
  const std::span<std::size_t> put =
      findLineEnds({bytes.data(), to}, from, std::span(found).first(capacity));
  EXPECT_EQ(found[capacity], 999u) << "written past the capacity " << capacity;
  EXPECT_EQ(put.data(), found.data());
  return {put.begin(), put.end()};
}

TEST(FindLineEndsTest, FindsEachCrWhereverItStands) {
  for (const std::size_t length : kLengths) {
    for (const std::size_t cr : offsetsIn(length)) {
      std::string bytes(length, 'x');
      bytes[cr] = '\r';
      EXPECT_EQ(scan(bytes, 0, length, 4), std::vector<std::size_t>{cr}) << "of " << length;
    }
    EXPECT_TRUE(scan(std::string(length, 'x'), 0, length, 1).empty()) << length;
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
      EXPECT_EQ(scan(bytes, from, to, bytes.size()), expected) << "from " << from << " to " << to;
    }
  }
}

// No more than `capacity` are put out, and they are the first ones.
TEST(FindLineEndsTest, StopsAtItsCapacity) {
  const std::string bytes(150, '\r');
  for (const std::size_t capacity :
       {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{64}, std::size_t{65},
        std::size_t{149}, std::size_t{150}}) {
    const std::vector<std::size_t> found = scan(bytes, 0, bytes.size(), capacity);
    ASSERT_EQ(found.size(), capacity);
    for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(found[i], i) << capacity;
  }
}

// Lines of 75 bytes and CR LF, as listings have them, with an LF inside one of
// them at each place: the scan puts out exactly the line ends before it.
TEST(FindLineEndsTest, StopsBeforeTheLineThatHoldsAnLf) {
  std::string lines;
  while (lines.size() < 400) lines += std::string(75, 'x') + "\r\n";
  EXPECT_EQ(scan(lines, 0, lines.size(), lines.size()).size(), lines.size() / 77);
  for (std::size_t at = 0; at < lines.size(); ++at) {
    if (lines[at] != 'x') continue;
    std::string bytes = lines;
    bytes[at] = '\n';
    EXPECT_EQ(scan(bytes, 0, bytes.size(), bytes.size()).size(), at / 77) << "LF at " << at;
  }
}

// What a scan byte by byte finds in [from, to): the CRs before the first LF
// that follows no CR, as many as fit.
std::vector<std::size_t> modelLineEnds(const std::string& bytes, std::size_t from, std::size_t to,
                                       std::size_t capacity) {
  std::vector<std::size_t> found;
  for (std::size_t at = from; at < to && found.size() < capacity; ++at) {
    if (bytes[at] == '\n' && (at == 0 || bytes[at - 1] != '\r')) break;
    if (bytes[at] == '\r') found.push_back(at);
  }
  return found;
}

void expectAsModel(const std::string& bytes, std::size_t from, std::size_t to, std::size_t capacity,
                   const std::string& what) {
  EXPECT_EQ(scan(bytes, from, to, capacity), modelLineEnds(bytes, from, to, capacity)) << what;
}

const std::vector<std::size_t> kCapacities = {1, 2, 3, 1000};

// LFs alone, after a CR, before one, and CR LF at the very end of the
// stretch, at each place around the word, stride and round boundaries.
TEST(FindLineEndsTest, StopsAtTheFirstStrayLfAsAScanByteByByteWould) {
  const std::vector<std::string> pieces = {"\n", "\r\n", "\n\r", "\r\r\n", "\n\n", "\r"};
  for (const std::size_t length : kLengths) {
    for (const std::string& piece : pieces) {
      for (std::size_t at = 0; at + piece.size() <= length; ++at) {
        // Lines of 7 bytes and CR LF before and after, so that stray LFs are
        // told among line ends, not only in a stretch without any.
        for (const bool lines : {false, true}) {
          std::string bytes(length, 'x');
          if (lines) {
            for (std::size_t end = 7; end + 1 < length; end += 9) bytes.replace(end, 2, "\r\n");
          }
          bytes.replace(at, piece.size(), piece);
          for (const std::size_t capacity : kCapacities) {
            expectAsModel(bytes, 0, length, capacity,
                          "piece " + std::to_string(piece.size()) + " at " + std::to_string(at) +
                              " of " + std::to_string(length) + (lines ? " among lines" : "") +
                              ", capacity " + std::to_string(capacity));
          }
        }
      }
    }
  }
}

// A stretch that starts or ends inside the bytes: an LF at its start counts
// as following the CR before it, bytes outside it count for nothing else.
TEST(FindLineEndsTest, LooksAtTheLfsOfTheStretchOnly) {
  struct Case {
    std::string bytes;
    std::size_t from;
    std::size_t to;
  };
  const std::string line = std::string(75, 'x') + "\r\n";
  const std::vector<Case> cases = {
      {"x\r\nxx", 2, 5},       // LF at the start, after a CR
      {"xx\nxx", 2, 5},        // LF at the start, after no CR
      {"xxx\r\n", 0, 4},       // CR last, its LF past the end
      {"\nxxxx\r\nxx", 1, 8},  // a stray LF before the start
      {"xxxx\nxx", 0, 4},      // a stray LF past the end
      {line + line + line + "\n" + line, 0, 4 * 77 + 1},
      {line + line + line + "\n" + line, 77, 3 * 77 + 1},
      {line + line + "x\r\n" + line, 2 * 77 + 2, 3 * 77 + 3},
  };
  for (const Case& c : cases) {
    for (const std::size_t capacity : kCapacities) {
      expectAsModel(c.bytes, c.from, c.to, capacity,
                    "from " + std::to_string(c.from) + " to " + std::to_string(c.to) + " of " +
                        std::to_string(c.bytes.size()) + ", capacity " + std::to_string(capacity));
    }
  }
}

// Random stretches of CRs, LFs and other bytes, from sparse to dense, with
// the capacity running out anywhere.
TEST(FindLineEndsTest, AgreesWithAScanByteByByteOnRandomBytes) {
  std::mt19937 random(12);
  for (int round = 0; round < 3000; ++round) {
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 300)(random);
    const unsigned density = std::uniform_int_distribution<unsigned>(1, 40)(random);
    std::string bytes(length, 'x');
    for (char& byte : bytes) {
      const unsigned pick = std::uniform_int_distribution<unsigned>(0, 2 * density)(random);
      if (pick == 0) byte = '\r';
      if (pick == 1) byte = '\n';
    }
    const std::size_t from = std::uniform_int_distribution<std::size_t>(0, length)(random);
    const std::size_t to = std::uniform_int_distribution<std::size_t>(from, length)(random);
    const std::size_t capacity = std::uniform_int_distribution<std::size_t>(1, 80)(random);
    expectAsModel(bytes, from, to, capacity, "round " + std::to_string(round));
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
        EXPECT_EQ(findLineStop(bytes), at)
            << static_cast<int>(stop) << " at " << at << " of " << length;
      }
      EXPECT_EQ(findLineStop(std::string(length, 'x')), length) << length;
    }
  }
}

TEST(SkipNulsTest, StopsAtTheFirstOtherByte) {
  for (const std::size_t length : kLengths) {
    for (const std::size_t at : offsetsIn(length)) {
      std::string bytes(length, '\0');
      bytes[at] = (at % 2 == 0) ? 'x' : '\r';
      EXPECT_EQ(skipNuls(bytes), at) << at << " of " << length;
    }
    EXPECT_EQ(skipNuls(std::string(length, '\0')), length) << length;
  }
}

}  // namespace
}  // namespace vorlant::byte_scan
