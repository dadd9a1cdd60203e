#include "conversion/line_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlant {
namespace {

// What a history entry shows of its line: "" for an empty line, otherwise the
// one byte it begins with (found by asking about every byte value).
std::string shown(LineHistory::LineStart start) {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) {
    if (start.beginsWith(static_cast<char>(byte))) bytes += static_cast<char>(byte);
  }
  if (start.isEmpty()) bytes += "(empty)";
  return bytes;
}

TEST(LineHistoryTest, ShiftMovesEveryLineOnePlaceBack) {
  struct Row {
    std::vector<std::string> shifted;  // oldest first
    std::string previous;
    std::string secondPrevious;
    std::string thirdPrevious;
  };
  const Row rows[] = {
      {{}, "(empty)", "(empty)", "(empty)"},
      {{
           "=====",
       },
       "=",
       "(empty)",
       "(empty)"},
      {{"=====", "Heading"}, "H", "=", "(empty)"},
      {{"=====", "Heading", ""}, "(empty)", "H", "="},
      {{"=====", "Heading", "", "entry"}, "e", "(empty)", "H"},
      {{"a", "b", "c", "d", "e"}, "e", "d", "c"},
      {{"\tnote", " x", "\xff\xfe"}, "\xff", " ", "\t"},
      {{std::string(1, '\0') + "x", "", ""}, "(empty)", "(empty)", std::string(1, '\0')},
      {{"x", "", "", ""}, "(empty)", "(empty)", "(empty)"},
  };
  for (const Row& row : rows) {
    LineHistory history;
    for (const std::string& line : row.shifted) history.shift(line);
    EXPECT_EQ(shown(history.previous()), row.previous) << ::testing::PrintToString(row.shifted);
    // The second previous line is the third after one more.
    LineHistory next = history;
    next.shift("x");
    EXPECT_EQ(shown(next.thirdPrevious()), row.secondPrevious)
        << ::testing::PrintToString(row.shifted);
    EXPECT_EQ(shown(history.thirdPrevious()), row.thirdPrevious)
        << ::testing::PrintToString(row.shifted);
  }
}

TEST(LineHistoryTest, KeepsNothingOfTheShiftedText) {
  LineHistory history;
  {
    std::string line = "=gone";
    history.shift(line);
    line.assign("xxxxx");
  }
  EXPECT_EQ(shown(history.previous()), "=");
}

}  // namespace
}  // namespace vorlant
