#include "system/file_access.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system/stop_request.h"
#include "system/system_error.h"

namespace vorlant {
namespace {

FileKind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISCHR(mode)) return FileKind::kCharacterDevice;
  if (S_ISFIFO(mode) || S_ISSOCK(mode)) return FileKind::kPipe;
  return FileKind::kOther;
}

}  // namespace

std::optional<FileIdentity> FileIdentity::ofDescriptor(int fd) noexcept {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

FileStatus statusOf(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) throwSystemError("fstat");
  return {kindOf(status.st_mode), FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                                               static_cast<std::uint64_t>(status.st_ino)}};
}

FileDescriptor openForReading(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!file.isOpen()) throwSystemError("open");
  // open() accepts a directory for reading; only the first read would fail.
  if (statusOf(file.get()).kind == FileKind::kDirectory) throwSystemError(EISDIR, "open");
  return file;
}

FileDescriptor openForWriting(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
  if (!file.isOpen()) throwSystemError("open");
  return file;
}

std::size_t readSome(int fd, std::span<char> into) {
  for (;;) {
    throwIfStopRequested();
    const ssize_t got = ::read(fd, into.data(), into.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    // Interrupted by a stop, which the next round sees, or by a signal that
    // asks for nothing.
    if (errno != EINTR) throwSystemError("read");
  }
}

// Both locks go with the open file, so they last as long as the descriptor
// and are never shared with a child.
bool lockForWriting(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return false;
    if (errno == EINTR) {
      throwIfStopRequested();
      continue;
    }
    // A file system that cannot lock (ENOLCK, EOPNOTSUPP).
    break;
  }
  // The lock that lockf(3) and fcntl(2) users take and test. On some file
  // systems (NFS) the two are one lock, so this one is taken second: a flock
  // of this descriptor does not stand in its way.
  struct flock wholeFile {};
  wholeFile.l_type = F_WRLCK;
  wholeFile.l_whence = SEEK_SET;
  while (::fcntl(fd, F_OFD_SETLK, &wholeFile) != 0) {
    if (errno == EACCES || errno == EAGAIN) return false;
    if (errno == EINTR) {
      throwIfStopRequested();
      continue;
    }
    break;
  }
  return true;
}

void unlockForWriting(int fd) noexcept {
  struct flock wholeFile {};
  wholeFile.l_type = F_UNLCK;
  wholeFile.l_whence = SEEK_SET;
  ::fcntl(fd, F_OFD_SETLK, &wholeFile);
  ::flock(fd, LOCK_UN);
}

void truncateToEmpty(int fd) {
  if (::ftruncate(fd, 0) != 0) throwSystemError("ftruncate");
}

}  // namespace vorlant
