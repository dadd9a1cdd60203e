#include "system/file_descriptor.h"

#include <unistd.h>

#include <utility>

#include "system/system_error.h"

namespace vorlant {

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

void FileDescriptor::close() {
  if (fd_ < 0) return;
  // Never retried: on Linux the descriptor is gone even when close() fails.
  const int result = ::close(std::exchange(fd_, -1));
  if (result != 0) throwSystemError("close");
}

}  // namespace vorlant
