#pragma once

#include <cstddef>
#include <memory>

#include "system/output_writer.h"

namespace vorlant {

// A writer for a regular file, which it does not own, that writes behind its
// caller: the kernel writes what write() took (through io_uring, on a worker
// of its own, never in the caller's thread) while the caller fills the next
// of `bufferCount` buffers of `bufferSize` bytes. It waits only when every
// buffer is still to be written, and on finish().
//
// At most one write is under way at any moment: it starts at the end of what
// is already in the file and covers every buffer taken by then, in order.
// The file thus never holds a hole, even for the moment before a killed
// process is gone, and a write that fails or falls short is seen before
// anything after it is sent, so that the file ends with the last byte the
// system took, as it does when the same bytes go through write(2).
//
// The first write starts at the descriptor's offset; the offset itself is
// left where it was. A failure is thrown by the first call that sees it
// (which may come a few buffers after the write it reports), and every call
// after it tries the unwritten bytes again before anything else. Once a stop
// is requested (stop_request.h), each wait lasts only until the stop
// deadline, or a quarter of a second when that comes later (a write to a
// file that works takes far less); then the write under way is cancelled and
// the stop's failure thrown. The destructor waits for the write under way
// within the same bound.
//
// Returns null when the system refuses io_uring, or has too old a version of
// it (before Linux 5.12, whose writes run on workers that share the
// process's limits), and always where the build has no io_uring: the caller
// then writes through makeDescriptorWriter() (descriptor_writer.h).
std::unique_ptr<OutputWriter> openAsyncFileWriter(int fd, std::size_t bufferSize,
                                                  std::size_t bufferCount);

// For tests and fuzzers: while set, openAsyncFileWriter() returns null, as
// on a system that refuses io_uring.
void refuseAsyncFileWritersForTesting(bool refuse) noexcept;

}  // namespace vorlant
