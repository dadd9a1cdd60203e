#include "conversion/progress_line.h"

#include <algorithm>
#include <cassert>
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
  if (passesDrawn_ == passes_) return;
  if (skipsRedraws_) {
    draw();
  } else {
    drawPutOff();
  }
}

void ProgressLine::redraw() {
  assert(skipsRedraws_);
  if (passes_ != 0) draw();
}

void ProgressLine::takeNextStep() {
  if (skipsRedraws_) {
    redrawIfDue();
  } else {
    drawPutOff();
  }
}

void ProgressLine::redrawIfDue() {
  passesUntilNextStep_ = kLinesPerClockReading;
  const auto now = std::chrono::steady_clock::now();
  if (now < nextRedraw_) return;
  draw();
  console_.flush();
  nextRedraw_ = now + kRedrawInterval;
}

void ProgressLine::drawPutOff() {
  assert(passesDrawn_ <= passes_);
  // Counted as drawn before they are: a failure to deliver them must not make
  // settle() draw them again.
  std::size_t count = passes_ - std::exchange(passesDrawn_, passes_);
  std::size_t position = (passes_ - count) % kPositions;
  for (; count != 0 && position != 0; --count, position = (position + 1) % kPositions) {
    console_.draw(states_[position]);
  }
  if (count >= kPassesPerRun && !run_) prepareRun();
  for (; count >= kPassesPerRun; count -= kPassesPerRun) console_.draw(*run_);
  for (; count != 0; --count, position = (position + 1) % kPositions) {
    console_.draw(states_[position]);
  }
  std::size_t held = console_.drawsHeld(states_[0]);
  for (const PreparedDrawing& state : states_) held = std::min(held, console_.drawsHeld(state));
  // The pass after the last that the console can hold draws them all.
  passesUntilNextStep_ = held + 1;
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
  assert(passes_ != 0);
  console_.draw(states_[(passes_ - 1) % kPositions]);
  passesDrawn_ = passes_;
}

}  // namespace vorlant
