#include "conversion/progress_line.h"

#include <string_view>

#include "console/console.h"
#include "conversion/screen_layout.h"

namespace vorlant {

ProgressLine::ProgressLine(Console& console)
    : console_(console), skipsRedraws_(console.isDisplay()) {}

void ProgressLine::advance() {
  spinner_ = spinner_ % 4 + 1;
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
  static constexpr std::string_view kSpinner = "|/-\\";
  console_.writeLineAt(screen::kProgressRow, screen::kSpinnerColumn, screen::kSpinnerColour,
                       kSpinner.substr(static_cast<std::size_t>(spinner_ - 1), 1));
  console_.writeLineAt(screen::kProgressRow, screen::kProgressMessageColumn,
                       screen::kProgressMessageColour, screen::kProgressMessage);
  latestDrawn_ = true;
}

}  // namespace vorlant
