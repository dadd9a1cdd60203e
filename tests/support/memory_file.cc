/*
 * Keeps a test's file in an anonymous memory file and reaches it through one descriptor. Reading
 * back uses pread() with explicit positions, so contents() and written() leave the descriptor's
 * offset where the code under test put it. That offset is the shared state: replace() and rewind()
 * set it to 0, and written() takes it as the count of new bytes.
 */
#include "tests/support/memory_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "system/system_error.h"

namespace vorlant::testing {

MemoryFile::MemoryFile(const char* name) : file_(::memfd_create(name, MFD_CLOEXEC)) {
  if (!file_.isOpen()) throwSystemError("memfd_create");
  // "self" means the process that opens the name, so the path works only inside this one.
  path_ = "/proc/self/fd/" + std::to_string(file_.get());
}

void MemoryFile::replace(std::string_view bytes) {
  // Written over the old bytes, then cut to size, so that the pages it has
  // are kept rather than given back and taken again.
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t got =
        ::pwrite(fd(), bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
    if (got < 0) throwSystemError("pwrite");
    written += static_cast<std::size_t>(got);
  }
  if (::ftruncate(fd(), static_cast<off_t>(bytes.size())) != 0) throwSystemError("ftruncate");
  if (::lseek(fd(), 0, SEEK_SET) != 0) throwSystemError("lseek");
}

std::string MemoryFile::contents() const {
  struct stat status {};
  if (::fstat(fd(), &status) != 0) throwSystemError("fstat");
  return bytesBefore(static_cast<std::size_t>(status.st_size));
}

void MemoryFile::rewind() {
  if (::lseek(fd(), 0, SEEK_SET) != 0) throwSystemError("lseek");
}

std::string MemoryFile::written() const {
  // After rewind() over 10 old bytes and a write of 4, the offset is 4, and the 6 stale bytes
  // behind it are left out.
  const off_t offset = ::lseek(fd(), 0, SEEK_CUR);
  if (offset < 0) throwSystemError("lseek");
  return bytesBefore(static_cast<std::size_t>(offset));
}

std::string MemoryFile::bytesBefore(std::size_t size) const {
  std::string bytes(size, '\0');
  for (std::size_t read = 0; read < bytes.size();) {
    const ssize_t got =
        ::pread(fd(), bytes.data() + read, bytes.size() - read, static_cast<off_t>(read));
    // A read of 0 bytes means the file is shorter than expected and sets no errno, so EIO stands
    // in.
    if (got <= 0) throwSystemError(got == 0 ? EIO : errno, "pread");
    read += static_cast<std::size_t>(got);
  }
  return bytes;
}

}  // namespace vorlant::testing
