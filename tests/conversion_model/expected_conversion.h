#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorlant::testing {

// What a run of the program over a listing must leave behind when nothing
// but the listing itself can go wrong.
struct ExpectedConversion {
  enum class Ending { kClosingBlock, kListingEnded, kFailed };
  Ending ending = Ending::kFailed;
  std::string bulletin;
  // The bulletin's size after each of its lines: where a run cut short may
  // end it cleanly.
  std::vector<std::size_t> lineEnds;
  // Conversion passes: one spinner and progress message each.
  std::size_t passes = 0;
};

// The conversion of `listing` by the line rules of the bulletin: forms chosen
// from the line and the lines before it, entries cut into six columns, and a
// closing block of the "*" line and the four after it.
ExpectedConversion expectConversion(std::string_view listing);

// True when `screen` is what the run shows on an output that is not a
// display for that conversion.
bool isExpectedPlainScreen(std::string_view screen, const ExpectedConversion& expected);

}  // namespace vorlant::testing
