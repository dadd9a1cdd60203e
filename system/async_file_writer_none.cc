// Where the build has no io_uring, every file is written in the caller's own
// time (descriptor_writer.h).

#include "system/async_file_writer.h"

namespace vorlant {

std::unique_ptr<OutputWriter> openAsyncFileWriter(int, std::size_t, std::size_t) { return nullptr; }

void refuseAsyncFileWritersForTesting(bool) noexcept {}

}  // namespace vorlant
