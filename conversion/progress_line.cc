#include "conversion/progress_line.h"

#include <array>
#include <cassert>
#include <utility>

#include "console/console.h"
#include "conversion/screen_layout.h"

namespace vorlant {
namespace {

// The spinner in each of its positions and the message beside it.
std::array<ScreenItem, 2 * screen::kSpinner.size()> spinnerStates() {
  std::array<ScreenItem, 2 * screen::kSpinner.size()> items{};
  for (std::size_t position = 0; position < screen::kSpinner.size(); ++position) {
    items[2 * position] = {screen::kProgressRow, screen::kSpinnerColumn, screen::kSpinnerColour,
                           screen::kSpinner.substr(position, 1)};
    items[2 * position + 1] = {screen::kProgressRow, screen::kProgressMessageColumn,
                               screen::kProgressMessageColour, screen::kProgressMessage};
  }
  return items;
}

}  // namespace

ProgressLine::ProgressLine(Console& console)
    : console_(console),
      skipsRedraws_(console.isDisplay()),
      states_(console.prepare(spinnerStates(), kPositions)) {}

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
  const std::size_t count = passes_ - std::exchange(passesDrawn_, passes_);
  const std::size_t held = console_.draw(states_, passes_ - count, count);
  // The pass after the last that the console can hold draws them all.
  passesUntilNextStep_ = held + 1;
}

void ProgressLine::draw() {
  assert(passes_ != 0);
  console_.draw(states_, passes_ - 1);
  passesDrawn_ = passes_;
}

}  // namespace vorlant
