#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "system/file_access.h"
#include "system/stop_request.h"
#include "system/system_error.h"
#include "system/windows_error.h"
#include "system/windows_path.h"

namespace vorlant {
namespace {

// Others may read, write, rename and delete the files while the run has
// them open, as on POSIX systems; a second writer of the bulletin is kept
// out by its lock instead.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The one byte whose lock marks the writer of a file. Windows locks are
// mandatory: a lock on the data would fail every other program's reads of
// it, so the lock is on a byte no file reaches.
constexpr DWORD kLockOffsetHigh = 0x40000000;

HANDLE handleOf(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) throwSystemError(EBADF, "handle");
  return handle;
}

bool isDirectory(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

FileDescriptor open(const std::string& name, DWORD access, DWORD disposition, DWORD flags) {
  const std::wstring path = systemPath(name);
  const HANDLE handle = ::CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition,
                                      FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Windows refuses to open a directory as a file with "access denied".
    if (::GetLastError() == ERROR_ACCESS_DENIED && isDirectory(path)) {
      throwSystemError(EISDIR, "open");
    }
    throwLastWindowsError("open");
  }
  // Binary: the C runtime must never translate line ends or stop at Ctrl-Z.
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                   _O_BINARY | (access == GENERIC_READ ? _O_RDONLY : _O_WRONLY));
  if (fd < 0) {
    ::CloseHandle(handle);
    throwSystemError(EMFILE, "open");
  }
  return FileDescriptor(fd);
}

}  // namespace

std::optional<FileIdentity> FileIdentity::ofDescriptor(int fd) noexcept {
  try {
    return statusOf(fd).identity;
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

FileStatus statusOf(int fd) {
  const HANDLE handle = handleOf(fd);
  ::SetLastError(NO_ERROR);
  switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK: {
      // The C runtime's fstat() gives every file the same device and inode
      // (0, 0); the volume and the file index tell files apart.
      BY_HANDLE_FILE_INFORMATION information{};
      if (!::GetFileInformationByHandle(handle, &information)) throwLastWindowsError("stat");
      const bool directory = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      return {directory ? FileKind::kDirectory : FileKind::kRegular,
              FileIdentity{
                  information.dwVolumeSerialNumber,
                  (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow}};
    }
    case FILE_TYPE_CHAR:
      return {FileKind::kCharacterDevice, std::nullopt};
    case FILE_TYPE_PIPE:
      return {FileKind::kPipe, std::nullopt};
    default:
      if (::GetLastError() != NO_ERROR) throwLastWindowsError("stat");
      return {FileKind::kOther, std::nullopt};
  }
}

FileDescriptor openForReading(const std::string& path) {
  return open(path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
}

FileDescriptor openForWriting(const std::string& path) {
  return open(path, GENERIC_WRITE, OPEN_ALWAYS, 0);
}

std::size_t readSome(int fd, std::span<char> into) {
  const HANDLE handle = handleOf(fd);
  // One read takes at most what a DWORD counts.
  const auto wanted = static_cast<DWORD>(std::min<std::size_t>(into.size(), 1u << 30));
  for (;;) {
    throwIfStopRequested();
    DWORD got = 0;
    if (::ReadFile(handle, into.data(), wanted, &got, nullptr)) return got;
    switch (::GetLastError()) {
      // The writer of a pipe closed it, or the server of a named pipe ended
      // the connection once it had written everything: the listing ends
      // there, as at the end of a POSIX pipe.
      case ERROR_BROKEN_PIPE:
      case ERROR_PIPE_NOT_CONNECTED:
      case ERROR_HANDLE_EOF:
        return 0;
      // Cancelled for a stop, which the next round sees.
      case ERROR_OPERATION_ABORTED:
        continue;
      default:
        throwLastWindowsError("read");
    }
  }
}

bool lockForWriting(int fd) {
  OVERLAPPED where{};
  where.OffsetHigh = kLockOffsetHigh;
  if (::LockFileEx(handleOf(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &where)) {
    return true;
  }
  // Anything else is a file system that cannot lock.
  return ::GetLastError() != ERROR_LOCK_VIOLATION;
}

void unlockForWriting(int fd) noexcept {
  OVERLAPPED where{};
  where.OffsetHigh = kLockOffsetHigh;
  ::UnlockFileEx(handleOf(fd), 0, 1, 0, &where);
}

void truncateToEmpty(int fd) {
  const HANDLE handle = handleOf(fd);
  if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, nullptr, FILE_BEGIN) ||
      !::SetEndOfFile(handle)) {
    throwLastWindowsError("truncate");
  }
}

}  // namespace vorlant
