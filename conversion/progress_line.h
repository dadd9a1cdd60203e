#pragma once

#include <chrono>
#include <cstddef>

#include "console/console.h"
#include "conversion/screen_layout.h"

namespace vorlant {

// The spinner and progress message on row 5, redrawn once per listing line.
//
// On a display, redraws closer together than kRedrawInterval are skipped,
// since each would only replace the last; settle() then draws the latest
// state, so the screen ends exactly as a redraw per line would leave it. The
// clock is read every kLinesPerClockReading lines, and before every line that
// may have to be waited for.
//
// A plain output keeps every redraw. They are put off for as long as the
// console can hold them and then made in one go, which leaves the output and
// the moments it is delivered exactly as a redraw per line would; settle()
// makes those still put off.
class ProgressLine {
 public:
  static constexpr std::chrono::milliseconds kRedrawInterval{40};
  static constexpr int kLinesPerClockReading = 64;

  explicit ProgressLine(Console& console);

  // Turns the spinner one step and redraws, for a line that is in memory.
  void advance() {
    ++passes_;
    // One count for either output: passes until the clock is read on a
    // display, until the console can hold no more put-off redraws on a plain
    // output.
    if (--passesUntilNextStep_ == 0) takeNextStep();
  }

  // advance() for a line that may have to be waited for: a display is
  // brought up to date before the wait, if it is due.
  void advanceBeforeWaiting() {
    if (skipsRedraws_) passesUntilNextStep_ = 1;
    advance();
  }

  // Draws the latest state if its redraw was skipped, and every redraw that
  // was put off.
  void settle();

  // Draws the latest state again, on a display cleared since it was drawn;
  // nothing before the first pass.
  void redraw();

 private:
  static constexpr std::size_t kPositions = screen::kSpinner.size();

  void takeNextStep();
  void redrawIfDue();
  void drawPutOff();
  void draw();

  Console& console_;
  const bool skipsRedraws_;
  // The spinner in each of its positions, with the message beside it: a
  // frame for each.
  PreparedDrawing states_;
  // Passes made; the spinner stands in position (passes_ - 1) % kPositions.
  std::size_t passes_ = 0;
  // The passes drawn so far: on a display the last pass drawn, on a plain
  // output the number drawn.
  std::size_t passesDrawn_ = 0;
  std::size_t passesUntilNextStep_ = 1;
  // On a display:
  std::chrono::steady_clock::time_point nextRedraw_{};
};

}  // namespace vorlant
