#pragma once

#include <cstddef>
#include <span>

namespace vorlant {

// Where an OutputBuffer's bytes go: the memory they are put in, and the
// writes that take them from there to a file, in the order they came.
//
// A writer may write behind its caller: bytes it has taken may still be on
// their way when a call returns, which is why it owns the memory and hands
// out a fresh buffer to fill once the one before has been taken. A failed
// write leaves the bytes it did not write, and all that came after them,
// with the writer: the next call writes them again or fails again, so
// nothing is ever written twice or out of order.
class OutputWriter {
 public:
  virtual ~OutputWriter() = default;

  // The memory to fill, as large as the writer was made for. It stays the
  // same until nextBuffer().
  virtual std::span<char> buffer() noexcept = 0;

  // Writes bytes [begin, end) of buffer() after all bytes taken before, and
  // moves `begin` past those it has written or taken, also when it throws.
  // Throws std::system_error when a write fails, this one or one before.
  virtual void write(std::size_t& begin, std::size_t end) = 0;

  // Moves on to a buffer() whose first `carry` bytes are those that lay at
  // `from` in the one before; every byte before `from` must have been taken
  // by write(). Throws like write(); buffer() is then the one before.
  virtual void nextBuffer(std::size_t from, std::size_t carry) = 0;

  // Returns once every byte taken has been written. Throws like write().
  virtual void finish() = 0;
};

}  // namespace vorlant
