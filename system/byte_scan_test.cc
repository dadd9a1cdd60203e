#include "system/byte_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlant::byte_scan {
namespace {

using namespace std::string_literals;

// Lengths and offsets on both sides of each place where a scan changes its
// step: the eight-byte word, the sixteen-byte stride, the four strides of a
// round, and the bytes left over after the last whole round.
const std::vector<std::size_t> kLengths = {0,  1,  2,  7,  8,  15, 16, 17,  31,  32,  33,
                                           47, 48, 49, 63, 64, 65, 79, 127, 128, 129, 200};

// The pieces one after another, in one string.
std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string bytes;
  for (const std::string_view piece : pieces) bytes += piece;
  return bytes;
}

std::vector<std::size_t> offsetsIn(std::size_t length) {
  std::vector<std::size_t> offsets;
  for (std::size_t offset = 0; offset < length; ++offset) offsets.push_back(offset);
  return offsets;
}

// What forEachLine hands over and returns.
struct Scanned {
  std::vector<std::string> lines;
  std::vector<std::size_t> nexts;  // where each line's successor begins
  std::size_t next;                // what it returned
  bool operator==(const Scanned&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Scanned& scanned) {
  out << scanned.lines.size() << " lines, next " << scanned.next << ", nexts";
  for (const std::size_t next : scanned.nexts) out << ' ' << next;
  return out;
}

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

// The lines forEachLine hands over from `from`, `stopAfter` at most.
Scanned scan(const std::string& bytes, std::size_t from, std::size_t maxLength = kNoLimit,
             std::size_t stopAfter = kNoLimit) {
  Scanned scanned;
  scanned.next = forEachLine(bytes, from, maxLength, [&](std::string_view line, std::size_t next) {
    EXPECT_GE(line.data(), bytes.data());
    EXPECT_LE(line.data() + line.size(), bytes.data() + bytes.size());
    scanned.lines.emplace_back(line);
    scanned.nexts.push_back(next);
    return scanned.lines.size() < stopAfter;
  });
  return scanned;
}

// The same, byte by byte, as the rules for a line say.
Scanned model(const std::string& bytes, std::size_t from, std::size_t maxLength = kNoLimit,
              std::size_t stopAfter = kNoLimit) {
  Scanned scanned;
  std::size_t start = from;
  for (std::size_t at = from; at < bytes.size() && scanned.lines.size() < stopAfter;) {
    const char byte = bytes[at];
    if (byte == kLineFeed || byte == kNul || byte == kCtrlZ) break;
    if (byte != kCarriageReturn) {
      ++at;
      continue;
    }
    if (at + 1 == bytes.size() || at - start > maxLength) break;
    const std::size_t next = at + 1 + (bytes[at + 1] == kLineFeed ? 1 : 0);
    scanned.lines.push_back(bytes.substr(start, at - start));
    scanned.nexts.push_back(next);
    start = at = next;
  }
  scanned.next = start;
  return scanned;
}

void expectAsModel(const std::string& bytes, std::size_t from, std::size_t maxLength,
                   std::size_t stopAfter, const std::string& what) {
  EXPECT_EQ(scan(bytes, from, maxLength, stopAfter), model(bytes, from, maxLength, stopAfter))
      << what;
}

const std::vector<std::size_t> kStopsAfter = {1, 2, 3, kNoLimit};

TEST(ForEachLineTest, FindsEachCrWhereverItStands) {
  for (const std::size_t length : kLengths) {
    for (const std::size_t cr : offsetsIn(length)) {
      std::string bytes(length, 'x');
      bytes[cr] = kCarriageReturn;
      const Scanned scanned = scan(bytes, 0);
      if (cr + 1 == length) {
        // Its LF may be yet to come.
        EXPECT_EQ(scanned, (Scanned{{}, {}, 0})) << "last of " << length;
      } else {
        EXPECT_EQ(scanned, (Scanned{{std::string(cr, 'x')}, {cr + 1}, cr + 1}))
            << cr << " of " << length;
      }
    }
    EXPECT_EQ(scan(std::string(length, 'x'), 0), (Scanned{{}, {}, 0})) << length;
  }
}

// Lines of 75 bytes and CR LF, as listings have them, with each byte that
// stops the scan at each place: exactly the lines before it are handed over,
// and the scan returns where the line that holds it begins.
TEST(ForEachLineTest, StopsBeforeTheLineThatHoldsAStrayLfNulOrCtrlZ) {
  std::string lines;
  while (lines.size() < 400) lines += std::string(75, 'x') + "\r\n";
  const Scanned all = scan(lines, 0);
  EXPECT_EQ(all.lines.size(), lines.size() / 77);
  EXPECT_EQ(all.next, lines.size());
  for (const char stop : {kLineFeed, kNul, kCtrlZ}) {
    for (std::size_t at = 0; at < lines.size(); ++at) {
      if (lines[at] != 'x') continue;
      std::string bytes = lines;
      bytes[at] = stop;
      const Scanned scanned = scan(bytes, 0);
      EXPECT_EQ(scanned.lines.size(), at / 77) << static_cast<int>(stop) << " at " << at;
      EXPECT_EQ(scanned.next, at / 77 * 77) << static_cast<int>(stop) << " at " << at;
    }
  }
}

// Every other byte value is part of a line: the control characters below
// Ctrl-Z, ESC, and the bytes with the high bit set.
TEST(ForEachLineTest, KeepsEveryOtherByteInTheLine) {
  std::string line;
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    if (c != kCarriageReturn && c != kLineFeed && c != kNul && c != kCtrlZ) line += c;
  }
  for (const std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
    const std::string bytes = joined({std::string(from, 'x'), line, "\r\n", line, "\r\nx"});
    EXPECT_EQ(scan(bytes, from), (Scanned{{line, line},
                                          {from + line.size() + 2, from + 2 * line.size() + 4},
                                          from + 2 * line.size() + 4}))
        << "from " << from;
  }
}

// LFs alone, after a CR, before one, NULs and Ctrl-Zs after a CR, and CRs at
// the very end, at each place around the stride and round boundaries, among
// lines and in a stretch without any, from the start and from inside.
TEST(ForEachLineTest, AgreesWithAScanByteByByteAroundEachBoundary) {
  const std::vector<std::string> pieces = {"\n",     "\r\n", "\n\r", "\r\r\n", "\n\n",
                                           "\r",     "\r\r", "\0"s,  "\r\0"s,  "\x1a",
                                           "\r\x1a", "\t\r", "\r\t", "\r\n\n"};
  for (const std::size_t length : kLengths) {
    for (const std::string& piece : pieces) {
      for (std::size_t at = 0; at + piece.size() <= length; ++at) {
        for (const bool lines : {false, true}) {
          std::string bytes(length, 'x');
          if (lines) {
            for (std::size_t end = 7; end + 1 < length; end += 9) bytes.replace(end, 2, "\r\n");
          }
          bytes.replace(at, piece.size(), piece);
          for (const std::size_t from : {std::size_t{0}, std::size_t{9}}) {
            if (from > length) continue;
            for (const std::size_t stopAfter : kStopsAfter) {
              expectAsModel(bytes, from, kNoLimit, stopAfter,
                            "piece " + std::to_string(piece.size()) + " at " + std::to_string(at) +
                                " of " + std::to_string(length) + (lines ? " among lines" : "") +
                                " from " + std::to_string(from) + ", stop after " +
                                std::to_string(stopAfter));
            }
          }
        }
      }
    }
  }
}

// A line up to the longest allowed is handed over; the scan stops before a
// longer one, wherever the lines fall in the rounds.
TEST(ForEachLineTest, StopsBeforeALineOverTheLimit) {
  for (const std::size_t maxLength :
       {std::size_t{0}, std::size_t{5}, std::size_t{63}, std::size_t{64}, std::size_t{100}}) {
    for (const std::size_t lead : {std::size_t{0}, std::size_t{3}, std::size_t{60}}) {
      const std::string first(std::min(lead, maxLength), 'w');
      const std::string longest(maxLength, 'y');
      const std::string over(maxLength + 1, 'z');
      const std::string bytes =
          joined({first, "\r\n", longest, "\r\n", over, "\r\n", first, "\r\nx"});
      EXPECT_EQ(scan(bytes, 0, maxLength),
                (Scanned{{first, longest},
                         {first.size() + 2, first.size() + longest.size() + 4},
                         first.size() + longest.size() + 4}))
          << maxLength << " after " << lead;
      // From the line after it on, the scan goes on.
      const std::size_t after = first.size() + longest.size() + over.size() + 6;
      EXPECT_EQ(scan(bytes, after, maxLength),
                (Scanned{{first}, {after + first.size() + 2}, after + first.size() + 2}));
    }
  }
}

// Random stretches of line ends, stray bytes and others, from sparse to
// dense, with the limit and the taker's stop anywhere.
TEST(ForEachLineTest, AgreesWithAScanByteByByteOnRandomBytes) {
  const std::string rare = "\n\0\x1a\t\x1b\x80\xff"s;
  std::mt19937 random(12);
  for (int round = 0; round < 20000; ++round) {
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 300)(random);
    const unsigned density = std::uniform_int_distribution<unsigned>(1, 60)(random);
    std::string bytes(length, 'x');
    for (char& byte : bytes) {
      const unsigned pick = std::uniform_int_distribution<unsigned>(0, 4 * density)(random);
      if (pick < 2) byte = kCarriageReturn;
      if (pick == 2) byte = kLineFeed;
      if (pick == 3)
        byte = rare[std::uniform_int_distribution<std::size_t>(0, rare.size() - 1)(random)];
    }
    const std::size_t from = std::uniform_int_distribution<std::size_t>(0, length)(random);
    const std::size_t maxLength = std::uniform_int_distribution<std::size_t>(0, 120)(random);
    const std::size_t stopAfter = std::uniform_int_distribution<std::size_t>(1, 40)(random);
    expectAsModel(bytes, from, maxLength, stopAfter, "round " + std::to_string(round));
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
