#pragma once

#include <cstdint>
#include <string_view>

namespace vorlant {

// The three listing lines read before the current one. Form decisions only
// ever look at the first byte of a line, or at its being empty, so that is
// all that is kept of each: nine bits a line, the three in one word, which
// a loop converting line after line keeps in a register.
class LineHistory {
 public:
  // What a form decision can know of a line.
  class LineStart {
   public:
    static LineStart of(std::string_view line) noexcept {
      return LineStart(line.empty() ? kEmpty : static_cast<unsigned char>(line.front()));
    }
    bool isEmpty() const noexcept { return code_ == kEmpty; }
    bool beginsWith(char c) const noexcept { return code_ == static_cast<unsigned char>(c); }

   private:
    friend class LineHistory;
    // The first byte, or kEmpty for an empty line: a value no byte has.
    static constexpr std::uint32_t kEmpty = 0x100;
    explicit LineStart(std::uint32_t code) noexcept : code_(code) {}
    std::uint32_t code_;
  };

  LineHistory() noexcept
      : codes_(LineStart::kEmpty | LineStart::kEmpty << kBits | LineStart::kEmpty << 2 * kBits) {}

  // Moves every line one place back; `line` becomes the previous one.
  void shift(std::string_view line) noexcept {
    codes_ = (codes_ << kBits | LineStart::of(line).code_) & kAllThree;
  }

  LineStart previous() const noexcept { return LineStart(codes_ & kOne); }
  LineStart thirdPrevious() const noexcept { return LineStart(codes_ >> 2 * kBits & kOne); }

 private:
  static constexpr int kBits = 9;
  static constexpr std::uint32_t kOne = (1U << kBits) - 1;
  static constexpr std::uint32_t kAllThree = (1U << 3 * kBits) - 1;
  // The previous line in the lowest bits, the third previous in the highest.
  std::uint32_t codes_;
};

}  // namespace vorlant
