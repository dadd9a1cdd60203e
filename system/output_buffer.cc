#include "system/output_buffer.h"

#include <algorithm>
#include <stdexcept>

#include "system/write_some.h"

namespace vorlant {

OutputBuffer::OutputBuffer(int fd, std::size_t capacity, std::size_t overhang)
    : fd_(fd),
      capacity_(capacity),
      overhang_(overhang),
      // Every byte is put in before it is written out: no need to clear them.
      data_(std::make_unique_for_overwrite<char[]>(capacity + overhang)) {}

void OutputBuffer::appendSlow(std::string_view bytes) {
  while (!bytes.empty()) {
    // What moves to the front may fill the buffer again.
    while (end_ >= capacity_) writeOutFull();
    const std::size_t chunk = std::min(bytes.size(), capacity_ - end_);
    std::memcpy(data_.get() + end_, bytes.data(), chunk);
    end_ += chunk;
    bytes.remove_prefix(chunk);
  }
}

std::span<char> OutputBuffer::reserveSlow(std::size_t length) {
  if (length > capacity_ + overhang_) {
    throw std::length_error("OutputBuffer::reserve: more than the capacity and the overhang");
  }
  // A capacity at a time for as long as the buffer is full: what moves to the
  // front may fill it again.
  while (end_ >= capacity_) writeOutFull();
  // Without an overhang, or for room beyond it, everything goes out.
  if (end_ + length > capacity_ + overhang_) flush();
  return {data_.get() + end_, std::max(capacity_ - end_, length)};
}

void OutputBuffer::writeOutFull() {
  assert(end_ >= capacity_);
  writeOut(capacity_);
  const std::size_t past = end_ - capacity_;
  if (past != 0) std::memmove(data_.get(), data_.get() + capacity_, past);
  begin_ = 0;
  end_ = past;
}

void OutputBuffer::flush() {
  writeOut(end_);
  begin_ = end_ = 0;
}

void OutputBuffer::writeOut(std::size_t end) {
  while (begin_ < end) begin_ += writeSome(fd_, {data_.get() + begin_, end - begin_});
}

}  // namespace vorlant
