#pragma once

#include <string_view>

namespace vorlant {

// The three listing lines read before the current one. Form decisions only
// ever look at the first byte of a line, or at its being empty, so that is
// all that is kept of each.
class LineHistory {
 public:
  // What a form decision can know of a line.
  class LineStart {
   public:
    static LineStart of(std::string_view line) noexcept {
      return line.empty() ? LineStart() : LineStart(static_cast<unsigned char>(line.front()));
    }
    bool isEmpty() const noexcept { return first_ < 0; }
    bool beginsWith(char c) const noexcept { return first_ == static_cast<unsigned char>(c); }

   private:
    LineStart() noexcept = default;
    explicit LineStart(int first) noexcept : first_(first) {}
    int first_ = -1;  // the first byte, or -1 for an empty line
  };

  LineHistory() noexcept : previous_(LineStart::of({})), second_(previous_), third_(previous_) {}

  // Moves every line one place back; `line` becomes the previous one.
  void shift(std::string_view line) noexcept {
    third_ = second_;
    second_ = previous_;
    previous_ = LineStart::of(line);
  }

  LineStart previous() const noexcept { return previous_; }
  LineStart secondPrevious() const noexcept { return second_; }
  LineStart thirdPrevious() const noexcept { return third_; }

 private:
  LineStart previous_;
  LineStart second_;
  LineStart third_;
};

}  // namespace vorlant
