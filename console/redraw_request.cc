#include "console/redraw_request.h"

#include <atomic>

namespace vorlant {
namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void requestRedraw() noexcept { requested = true; }

bool takeRedrawRequest() noexcept {
  // Cheap when nothing was asked, as it mostly is: no write.
  return requested.load(std::memory_order_relaxed) && requested.exchange(false);
}

}  // namespace vorlant
