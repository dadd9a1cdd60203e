#pragma once

#include <cstddef>
#include <string_view>

namespace vorlant {

// Writes a first part of `bytes` (not empty) to `fd` and returns its length,
// which is 0 when the write was interrupted. It waits while `fd` takes no
// more, also when its opener made it non-blocking. After a stop request (see
// stop_request.h) it waits only until the stop deadline, then throws the
// stop's failure. Throws std::system_error when the write fails.
//
// Every write of the program's output goes through here, so that none of
// them can keep a stopped program waiting.
std::size_t writeSome(int fd, std::string_view bytes);

}  // namespace vorlant
