#pragma once

namespace vorlant {

// Memory kept aside for reporting that memory ran out. Throwing an exception
// needs memory of its own, and when the system could not even give the C++
// runtime its emergency store at start, a std::bad_alloc thrown with nothing
// left would end the program in std::terminate. While a reserve is held, the
// first allocation that fails gives it back to the system's allocator and
// then fails as usual, so that the exception, and what the run does to end
// cleanly after it, find room. One reserve at a time.
class MemoryReserve {
 public:
  // Check held(): without it the process is too short of memory to run.
  MemoryReserve() noexcept;
  MemoryReserve(const MemoryReserve&) = delete;
  MemoryReserve& operator=(const MemoryReserve&) = delete;
  ~MemoryReserve();

  bool held() const noexcept { return held_; }

 private:
  bool held_ = false;
};

}  // namespace vorlant
