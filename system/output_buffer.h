#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "system/output_writer.h"

namespace vorlant {

// Collects output and writes it out in large blocks: when the buffer is full
// and on flush(). Bytes the system refused stay buffered, so a later flush()
// writes them (or fails) again and nothing is written twice. The buffer's
// memory and the writes are its OutputWriter's (output_writer.h), which may
// write behind it.
//
// Bytes go in one of two ways: copied in by append(), or put straight into the
// span reserve() hands out and kept by commit().
//
// A buffer with an overhang writes out exactly `capacity` bytes at a time,
// every time but the last: what is reserved may reach past the capacity by up
// to the overhang, and what lies past it when the buffer is written out moves
// to the front. Every write then starts at a multiple of the capacity in the
// file, which spares a file system the partly written pages, and folios, that
// writes at other places leave. Without one, the buffer is written out
// whenever what comes does not fit, which delivers output as soon as it can.
class OutputBuffer {
 public:
  static constexpr std::size_t kDefaultCapacity = 128 * 1024;

  // Writes to a descriptor it does not own, in its caller's own time
  // (descriptor_writer.h).
  explicit OutputBuffer(int fd, std::size_t capacity = kDefaultCapacity, std::size_t overhang = 0);
  // Through `writer`, whose buffers hold `capacity` and `overhang` bytes.
  OutputBuffer(std::unique_ptr<OutputWriter> writer, std::size_t capacity, std::size_t overhang);

  void append(std::string_view bytes) {
    if (end_ + bytes.size() <= capacity_) {
      // An empty view may carry no pointer at all, which memcpy must not get.
      if (!bytes.empty()) std::memcpy(data_ + end_, bytes.data(), bytes.size());
      end_ += bytes.size();
    } else {
      appendSlow(bytes);
    }
  }

  // Where the next bytes go: all the space left before the capacity, or
  // `length` bytes when less is left. What is buffered is written out first
  // when bytes lie past the capacity or `length` would not fit (see above):
  // without an overhang, reserve(0) writes nothing out, and its size is what
  // fits before the buffer must be. Nothing put there is kept until commit().
  // Throws std::length_error when `length` exceeds the capacity and the
  // overhang.
  std::span<char> reserve(std::size_t length) {
    if (end_ + length <= capacity_) return {data_ + end_, capacity_ - end_};
    return reserveSlow(length);
  }

  // Keeps the first `length` bytes of the span reserve() handed out last.
  void commit(std::size_t length) noexcept {
    assert(end_ + length <= capacity_ + overhang_);
    end_ += length;
  }

  // Writes out everything buffered and waits until it is written, as
  // writeSome() (write_some.h) waits: only until the stop deadline once a
  // stop is requested. Throws std::system_error on a failed write; what was
  // not written stays buffered.
  void flush();

 private:
  void appendSlow(std::string_view bytes);
  std::span<char> reserveSlow(std::size_t length);
  // Writes out the bytes before the capacity and moves those past it to the
  // front; the buffer is full.
  void writeOutFull();
  void writeOut(std::size_t end);

  // Moves to the writer's next buffer, with the `carry` bytes at `from`.
  void nextBuffer(std::size_t from, std::size_t carry);

  std::unique_ptr<OutputWriter> writer_;
  std::size_t capacity_;
  std::size_t overhang_;
  char* data_;             // the writer's buffer being filled
  std::size_t begin_ = 0;  // first byte not yet written
  std::size_t end_ = 0;    // one past the last buffered byte
};

}  // namespace vorlant
