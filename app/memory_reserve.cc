#include "app/memory_reserve.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace vorlant {
namespace {

// Small enough to come from the allocator's own heap, which keeps it for
// the small blocks an exception and its message need once it is given back;
// large enough for several of them.
constexpr std::size_t kReserveBytes = 64 * 1024;

void* reserve = nullptr;

void releaseReserve() {
  std::free(reserve);
  reserve = nullptr;
  // The allocation that failed is tried once more; if it fails again, it
  // throws std::bad_alloc.
  std::set_new_handler(nullptr);
}

}  // namespace

MemoryReserve::MemoryReserve() noexcept {
  // Not new (std::nothrow): the runtime makes that one from a throwing new,
  // and a throw is just what may not be possible yet.
  reserve = std::malloc(kReserveBytes);
  held_ = reserve != nullptr;
  if (held_) std::set_new_handler(releaseReserve);
}

MemoryReserve::~MemoryReserve() {
  std::set_new_handler(nullptr);
  std::free(reserve);
  reserve = nullptr;
}

}  // namespace vorlant
