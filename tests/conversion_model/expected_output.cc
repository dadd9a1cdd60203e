/*
 * Builds the texts expected on a plain output and checks a captured screen against them. The check
 * strips the banner, then one spinner character and one message per pass, and compares what is
 * left with the ending. It shares spinner() and the message text with passes(), so both follow the
 * same sequence.
 */
#include "tests/conversion_model/expected_output.h"

#include <cstddef>
#include <string_view>

#include "conversion/screen_layout.h"

namespace vorlant::testing::plain {

std::string banner() {
  // The credit line's wording is the program's own; the rest is fixed.
  return "Vorlanth v1.0\r\n- converts QUERNAL.TXT to an @coded bulletin\r\n" +
         std::string(screen::kBanner[2]) + "\r\n";
}

// Repeats every four passes: pass 4 shows "|" again, as pass 0 did.
char spinner(int pass) { return "|/-\\"[pass % 4]; }

namespace {

constexpr std::string_view kAfterSpinner = "\r\nConverting QUERNAL.TXT to bulletin\r\n";

}  // namespace

std::string passes(int count) {
  std::string lines;
  lines.reserve(static_cast<std::size_t>(count) * (1 + kAfterSpinner.size()));
  for (int i = 0; i < count; ++i) {
    lines += spinner(i);
    lines += kAfterSpinner;
  }
  return lines;
}

// Six characters and 43 spaces make 49 columns before the line end.
std::string completion() { return " Done!" + std::string(43, ' ') + "\r\n"; }

std::string usage() { return "\r\nSYNTAX:\r\n         VORLANT quernal.txt bulletin\r\n\r\n"; }

bool isScreen(std::string_view screen, int count, std::string_view ending) {
  static const std::string kBanner = banner();
  if (!screen.starts_with(kBanner)) return false;
  screen.remove_prefix(kBanner.size());
  for (int i = 0; i < count; ++i) {
    // The emptiness test must come first, as a screen cut short has no character to index.
    if (screen.empty() || screen[0] != spinner(i)) return false;
    screen.remove_prefix(1);
    if (!screen.starts_with(kAfterSpinner)) return false;
    screen.remove_prefix(kAfterSpinner.size());
  }
  // An exact match, so a further pass or any text after the ending fails.
  return screen == ending;
}

}  // namespace vorlant::testing::plain
