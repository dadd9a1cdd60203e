#include <io.h>

#include <utility>

#include "system/file_descriptor.h"
#include "system/system_error.h"

// The C runtime's descriptors, each over a Windows handle (_open_osfhandle),
// so that the rest of the program passes descriptors alike on both systems.
namespace vorlant {

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::_close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::_close(fd_);
}

void FileDescriptor::close() {
  if (fd_ < 0) return;
  // Closes the handle too; the descriptor is gone whatever the result.
  const int result = ::_close(std::exchange(fd_, -1));
  if (result != 0) throwSystemError("close");
}

}  // namespace vorlant
