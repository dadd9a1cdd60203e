#pragma once

#include <array>
#include <chrono>

#include "console/console.h"
#include "conversion/screen_layout.h"

namespace vorlant {

// The spinner and progress message on row 5, redrawn once per listing line.
// On a display, redraws closer together than kRedrawInterval are skipped,
// since each would only replace the last; settle() then draws the latest
// state, so the screen ends exactly as a redraw per line would leave it.
class ProgressLine {
 public:
  static constexpr std::chrono::milliseconds kRedrawInterval{40};

  explicit ProgressLine(Console& console);

  // Turns the spinner one step and redraws.
  void advance();

  // Draws the latest state if its redraw was skipped.
  void settle();

 private:
  void draw();

  Console& console_;
  const bool skipsRedraws_;
  // The spinner in each of its four positions, with the message beside it.
  std::array<PreparedDrawing, screen::kSpinner.size()> states_;
  int spinner_ = 0;  // 1 to 4 once running
  bool latestDrawn_ = true;
  std::chrono::steady_clock::time_point nextRedraw_{};
};

}  // namespace vorlant
