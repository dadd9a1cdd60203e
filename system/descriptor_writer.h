#pragma once

#include <cstddef>
#include <memory>

#include "system/output_writer.h"

namespace vorlant {

// The writer that writes in the caller's own time: write() returns once the
// bytes are written (through writeSome(), write_some.h, so a stop request
// bounds its waits), to a descriptor of any kind, which it does not own.
// One buffer of `size` bytes serves throughout.
std::unique_ptr<OutputWriter> makeDescriptorWriter(int fd, std::size_t size);

}  // namespace vorlant
