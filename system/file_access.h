#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "system/file_descriptor.h"
#include "system/file_identity.h"

namespace vorlant {

// The file operations the text files need, over descriptors, on each
// platform. Every one throws std::system_error with an errno value on
// failure (Windows errors are mapped to the errno values that name the same
// failure), so that failures read alike everywhere.

enum class FileKind {
  kRegular,
  kDirectory,
  kCharacterDevice,  // a terminal or console, the null device, a serial line
  kPipe,             // a FIFO, a pipe or a socket
  kOther,
};

struct FileStatus {
  FileKind kind;
  // Empty where the system gives the file none (a Windows device).
  std::optional<FileIdentity> identity;
};

// Opens an existing file for reading. A directory fails with EISDIR.
FileDescriptor openForReading(const std::string& path);

// Opens a file for writing, creating it when it is missing, and leaves what
// it holds: whether it may be emptied is decided once it is open. A
// directory fails with EISDIR.
FileDescriptor openForWriting(const std::string& path);

FileStatus statusOf(int fd);

// Reads the next bytes into `into` and returns how many; 0 at the end of the
// file. An interrupted read is tried again unless a stop was requested
// (system/stop_request.h), which it throws.
std::size_t readSome(int fd, std::span<char> into);

// Takes the exclusive lock that keeps a second writer of the same regular
// file out, for as long as `fd` stays open. False when another descriptor
// holds it. True as well where the file system cannot lock: the lock guards
// against a mistake, not against an adversary.
bool lockForWriting(int fd);

// Empties the file open on `fd`.
void truncateToEmpty(int fd);

}  // namespace vorlant
