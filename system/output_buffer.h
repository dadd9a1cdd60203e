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
class OutputBuffer {
 public:
  static constexpr std::size_t kDefaultCapacity = 128 * 1024;

  explicit OutputBuffer(int fd, std::size_t capacity = kDefaultCapacity);

  void append(std::string_view bytes) {
    if (bytes.size() <= capacity_ - end_) {
      // An empty view may carry no pointer at all, which memcpy must not get.
      if (!bytes.empty()) std::memcpy(data_.get() + end_, bytes.data(), bytes.size());
      end_ += bytes.size();
    } else {
      appendSlow(bytes);
    }
  }

  // All the space left in the buffer, at least `length` bytes: when less is
  // left, the buffer is written out first (see flush()). Nothing put there is
  // kept until commit(). Throws std::length_error when `length` exceeds the
  // capacity.
  std::span<char> room(std::size_t length) {
    if (length > capacity_ - end_) makeRoom(length);
    return {data_.get() + end_, capacity_ - end_};
  }

  // How many bytes fit before the buffer has to be written out.
  std::size_t roomLeft() const noexcept { return capacity_ - end_; }
  // room() without writing anything out: the space left, which may be none.
  std::span<char> spaceLeft() noexcept { return {data_.get() + end_, capacity_ - end_}; }

  // Keeps the first `length` bytes of the space room() handed out last.
  void commit(std::size_t length) noexcept {
    assert(length <= capacity_ - end_);
    end_ += length;
  }

  // Writes out everything buffered, waiting as writeSome() (write_some.h)
  // does: only until the stop deadline once a stop is requested. Throws
  // std::system_error on a failed write; what was not written stays buffered.
  void flush();

 private:
  void appendSlow(std::string_view bytes);
  void makeRoom(std::size_t length);

  int fd_;
  std::size_t capacity_;
  std::unique_ptr<char[]> data_;
  std::size_t begin_ = 0;  // first byte not yet written
  std::size_t end_ = 0;    // one past the last buffered byte
};

}  // namespace vorlant
