#include "conversion/progress_line.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "console/console.h"
#include "conversion/screen_layout.h"

namespace vorlant {
namespace {

// The spinner and the message beside it, the spinner in `position` (from 0).
std::array<ScreenItem, 2> itemsOf(std::size_t position) {
  return {{
      {screen::kProgressRow, screen::kSpinnerColumn, screen::kSpinnerColour,
       screen::kSpinner.substr(position, 1)},
      {screen::kProgressRow, screen::kProgressMessageColumn, screen::kProgressMessageColour,
       screen::kProgressMessage},
  }};
}

}  // namespace

ProgressLine::ProgressLine(Console& console)
    : console_(console), skipsRedraws_(console.isDisplay()) {
  for (std::size_t position = 0; position < kPositions; ++position) {
    states_[position] = console_.prepare(itemsOf(position));
  }
}

void ProgressLine::settle() {
  if (skipsRedraws_) {
    if (!latestDrawn_) draw();
  } else if (redrawsPutOff_ != 0) {
    drawPutOff();
  }
}

void ProgressLine::redrawIfDue() {
  linesUntilClockReading_ = kLinesPerClockReading;
  const auto now = std::chrono::steady_clock::now();
  if (now < nextRedraw_) {
    latestDrawn_ = false;
    return;
  }
  draw();
  console_.flush();
  nextRedraw_ = now + kRedrawInterval;
}

void ProgressLine::drawPutOff() {
  // Counted as drawn before they are: a failure to deliver them must not make
  // settle() draw them again.
  std::size_t count = std::exchange(redrawsPutOff_, 0);
  std::size_t position = (spinner_ + kPositions - count % kPositions) % kPositions;
  for (; count != 0 && position != 0; --count, position = (position + 1) % kPositions) {
    console_.draw(states_[position]);
  }
  if (count >= kPassesPerRun && !run_) prepareRun();
  for (; count >= kPassesPerRun; count -= kPassesPerRun) console_.draw(*run_);
  for (; count != 0; --count, position = (position + 1) % kPositions) {
    console_.draw(states_[position]);
  }
  redrawsHeld_ = console_.drawsHeld(states_[0]);
  for (const PreparedDrawing& state : states_) {
    redrawsHeld_ = std::min(redrawsHeld_, console_.drawsHeld(state));
  }
}

void ProgressLine::prepareRun() {
  std::vector<ScreenItem> run;
  for (std::size_t pass = 0; pass < kPassesPerRun; ++pass) {
    const std::array<ScreenItem, 2> items = itemsOf(pass % kPositions);
    run.insert(run.end(), items.begin(), items.end());
  }
  run_ = console_.prepare(run);
}

void ProgressLine::draw() {
  console_.draw(states_[spinner_ - 1]);
  latestDrawn_ = true;
}

}  // namespace vorlant
