#include "conversion/progress_line.h"

#include <string_view>

#include "console/console.h"
#include "conversion/screen_layout.h"

namespace vorlant {

ProgressLine::ProgressLine(Console& console)
    : console_(console), skipsRedraws_(console.isDisplay()) {
  for (std::size_t position = 0; position < states_.size(); ++position) {
    const ScreenItem items[] = {
        {screen::kProgressRow, screen::kSpinnerColumn, screen::kSpinnerColour,
         screen::kSpinner.substr(position, 1)},
        {screen::kProgressRow, screen::kProgressMessageColumn, screen::kProgressMessageColour,
         screen::kProgressMessage},
    };
    states_[position] = console_.prepare(items);
  }
}

void ProgressLine::advance() {
  spinner_ = spinner_ % static_cast<int>(states_.size()) + 1;
  if (!skipsRedraws_) {
    draw();
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (now < nextRedraw_) {
    latestDrawn_ = false;
    return;
  }
  draw();
  console_.flush();
  nextRedraw_ = now + kRedrawInterval;
}

void ProgressLine::settle() {
  if (!latestDrawn_) draw();
}

void ProgressLine::draw() {
  console_.draw(states_[static_cast<std::size_t>(spinner_ - 1)]);
  latestDrawn_ = true;
}

}  // namespace vorlant
