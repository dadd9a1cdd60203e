#include "system/output_buffer.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "system/descriptor_writer.h"

namespace vorlant {

OutputBuffer::OutputBuffer(int fd, std::size_t capacity, std::size_t overhang)
    : OutputBuffer(makeDescriptorWriter(fd, capacity + overhang), capacity, overhang) {}

OutputBuffer::OutputBuffer(std::unique_ptr<OutputWriter> writer, std::size_t capacity,
                           std::size_t overhang)
    : writer_(std::move(writer)), capacity_(capacity), overhang_(overhang) {
  const std::span<char> memory = writer_->buffer();
  assert(memory.size() >= capacity + overhang);
  data_ = memory.data();
}

void OutputBuffer::appendSlow(std::string_view bytes) {
  while (!bytes.empty()) {
    // What moves to the front may fill the buffer again.
    while (end_ >= capacity_) writeOutFull();
    const std::size_t chunk = std::min(bytes.size(), capacity_ - end_);
    std::memcpy(data_ + end_, bytes.data(), chunk);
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
  return {data_ + end_, std::max(capacity_ - end_, length)};
}

void OutputBuffer::writeOutFull() {
  assert(end_ >= capacity_);
  writeOut(capacity_);
  nextBuffer(capacity_, end_ - capacity_);
}

void OutputBuffer::flush() {
  writeOut(end_);
  nextBuffer(end_, 0);
  writer_->finish();
}

void OutputBuffer::writeOut(std::size_t end) { writer_->write(begin_, end); }

void OutputBuffer::nextBuffer(std::size_t from, std::size_t carry) {
  writer_->nextBuffer(from, carry);
  data_ = writer_->buffer().data();
  begin_ = 0;
  end_ = carry;
}

}  // namespace vorlant
