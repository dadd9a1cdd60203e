#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace vorlant {

// Collects output for a descriptor it does not own and writes it out in large
// blocks: when the buffer is full and on flush(). Bytes the system refused stay
// buffered, so a later flush() writes them (or fails) again and nothing is
// written twice.
class OutputBuffer {
 public:
  static constexpr std::size_t kDefaultCapacity = 128 * 1024;

  explicit OutputBuffer(int fd, std::size_t capacity = kDefaultCapacity);

  void append(std::string_view bytes) {
    if (bytes.size() <= capacity_ - end_) {
      std::memcpy(data_.get() + end_, bytes.data(), bytes.size());
      end_ += bytes.size();
    } else {
      appendSlow(bytes);
    }
  }

  // Appends the bytes followed by CR LF.
  void appendLine(std::string_view bytes) {
    if (bytes.size() + 2 <= capacity_ - end_) {
      char* out = data_.get() + end_;
      std::memcpy(out, bytes.data(), bytes.size());
      out[bytes.size()] = '\r';
      out[bytes.size() + 1] = '\n';
      end_ += bytes.size() + 2;
    } else {
      appendSlow(bytes);
      appendSlow("\r\n");
    }
  }

  // Room for `length` more bytes straight in the buffer, for output that is
  // put together in place rather than copied in; commit() keeps it. When the
  // buffer has less room left, it is written out first (see flush()). Throws
  // std::length_error when `length` exceeds the capacity.
  char* reserve(std::size_t length) {
    if (length > capacity_ - end_) makeRoom(length);
    return data_.get() + end_;
  }

  // Keeps the bytes put in the room reserve() gave, up to `end`.
  void commit(const char* end) noexcept { end_ = static_cast<std::size_t>(end - data_.get()); }

  // Writes out everything buffered. Throws std::system_error on a failed
  // write (an interrupted one included); what was not written stays buffered.
  void flush();

  bool empty() const noexcept { return begin_ == end_; }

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
