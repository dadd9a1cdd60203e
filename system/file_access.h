#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>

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

// Gives up the lock lockForWriting() took on `fd`. Closing the descriptor is
// not enough: the lock belongs to the open file, which the kernel may still
// hold for a moment after the last write is done (io_uring's worker drops it
// after the write's completion is posted), and the next run would find the
// bulletin locked.
void unlockForWriting(int fd) noexcept;

// Holds the lock that lockForWriting() took on a descriptor, and gives it up
// when it goes or on release(), whichever comes first.
class WriteLock {
 public:
  WriteLock() noexcept = default;
  explicit WriteLock(int lockedFd) noexcept : fd_(lockedFd) {}
  WriteLock(WriteLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  WriteLock& operator=(WriteLock&& other) noexcept {
    if (this != &other) {
      release();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~WriteLock() { release(); }

  void release() noexcept {
    if (fd_ >= 0) unlockForWriting(std::exchange(fd_, -1));
  }

 private:
  int fd_ = -1;
};

// Empties the file open on `fd`.
void truncateToEmpty(int fd);

}  // namespace vorlant
