#include "system/output_buffer.h"

#include <algorithm>
#include <stdexcept>

#include "system/write_some.h"

namespace vorlant {

OutputBuffer::OutputBuffer(int fd, std::size_t capacity)
    : fd_(fd),
      capacity_(capacity),
      // Every byte is put in before it is written out: no need to clear them.
      data_(std::make_unique_for_overwrite<char[]>(capacity)) {}

void OutputBuffer::appendSlow(std::string_view bytes) {
  while (!bytes.empty()) {
    if (end_ == capacity_) flush();
    const std::size_t chunk = std::min(bytes.size(), capacity_ - end_);
    std::memcpy(data_.get() + end_, bytes.data(), chunk);
    end_ += chunk;
    bytes.remove_prefix(chunk);
  }
}

void OutputBuffer::makeRoom(std::size_t length) {
  if (length > capacity_) throw std::length_error("OutputBuffer::room: more than the capacity");
  flush();
}

void OutputBuffer::flush() {
  while (begin_ < end_) begin_ += writeSome(fd_, {data_.get() + begin_, end_ - begin_});
  begin_ = end_ = 0;
}

}  // namespace vorlant
