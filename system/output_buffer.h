#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

namespace vorlant {

// Collects output for a descriptor it does not own and writes it out in large
// blocks: when the buffer is full and on flush(). Bytes the system refused stay
// buffered, so a later flush() writes them (or fails) again and nothing is
// written twice.
//
// Bytes go in one of two ways: copied in by append(), or put straight into the
// space room() hands out and kept by commit().
//
// A buffer with an overhang writes out exactly `capacity` bytes at a time,
// every time but the last: room() may reach past the capacity by up to the
// overhang, and what lies past it when the buffer is written out moves to the
// front. Every write then starts at a multiple of the capacity in the file,
// which spares a file system the partly written pages, and folios, that
// writes at other places leave. Without one, the buffer is written out
// whenever what comes does not fit, which delivers output as soon as it can.
class OutputBuffer {
 public:
  static constexpr std::size_t kDefaultCapacity = 128 * 1024;

  explicit OutputBuffer(int fd, std::size_t capacity = kDefaultCapacity, std::size_t overhang = 0);

  void append(std::string_view bytes) {
    if (end_ + bytes.size() <= capacity_) {
      // An empty view may carry no pointer at all, which memcpy must not get.
      if (!bytes.empty()) std::memcpy(data_.get() + end_, bytes.data(), bytes.size());
      end_ += bytes.size();
    } else {
      appendSlow(bytes);
    }
  }

  // All the space left in the buffer, at least `length` bytes: when less is
  // left, or when the buffer is full, it is written out first (see above).
  // Nothing put there is kept until commit(). Throws std::length_error when
  // `length` exceeds the capacity and the overhang, whichever is larger.
  std::span<char> room(std::size_t length) {
    if (end_ >= capacity_ || length > capacity_ + overhang_ - end_ || length > longestRoom()) {
      makeRoom(length);
    }
    return spaceLeft();
  }

  // How many bytes fit before the buffer has to be written out.
  std::size_t roomLeft() const noexcept { return end_ >= capacity_ ? 0 : capacity_ - end_; }
  // room() without writing anything out: the space left, which may be none.
  std::span<char> spaceLeft() noexcept {
    return {data_.get() + end_, capacity_ + overhang_ - end_};
  }
  // Where the buffer is full: room() writes it out once bytes reach this far.
  const char* fullAt() const noexcept { return data_.get() + capacity_; }

  // Keeps the first `length` bytes of the space room() handed out last.
  void commit(std::size_t length) noexcept {
    assert(length <= capacity_ + overhang_ - end_);
    end_ += length;
  }

  // Writes out everything buffered, waiting as writeSome() (write_some.h)
  // does: only until the stop deadline once a stop is requested. Throws
  // std::system_error on a failed write; what was not written stays buffered.
  void flush();

 private:
  std::size_t longestRoom() const noexcept { return capacity_ > overhang_ ? capacity_ : overhang_; }
  void appendSlow(std::string_view bytes);
  void makeRoom(std::size_t length);
  // Writes out the bytes before the capacity and moves those past it to the
  // front; the buffer is full.
  void writeOutFull();
  void writeOut(std::size_t end);

  int fd_;
  std::size_t capacity_;
  std::size_t overhang_;
  std::unique_ptr<char[]> data_;
  std::size_t begin_ = 0;  // first byte not yet written
  std::size_t end_ = 0;    // one past the last buffered byte
};

}  // namespace vorlant
