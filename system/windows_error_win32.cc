/*
 * Translates Win32 error codes into errno values by a linear search of a fixed table, and throws
 * the result for the calling thread's last error. Several Win32 codes share one errno value, so a
 * translated code no longer tells which of them occurred.
 */
#include "system/windows_error.h"

#include <windows.h>

#include <cerrno>

namespace vorlant {
namespace {

// ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64's headers lack.
constexpr DWORD kDiskQuotaExceeded = 1295;

struct Mapping {
  DWORD windowsError;
  int errorNumber;
};

// The failures a run can meet, by the errno value of the same meaning.
constexpr Mapping kMappings[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_NET_NAME, ENOENT},
    {ERROR_BAD_PATHNAME, ENOENT},
    {ERROR_DEV_NOT_EXIST, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_NETWORK_ACCESS_DENIED, EACCES},
    {ERROR_CANNOT_MAKE, EACCES},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_LOCK_VIOLATION, EWOULDBLOCK},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {kDiskQuotaExceeded, ENOSPC},
    {ERROR_FILE_TOO_LARGE, EFBIG},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_NO_DATA, EPIPE},
    {ERROR_PIPE_NOT_CONNECTED, EPIPE},
    {ERROR_OPERATION_ABORTED, EINTR},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_INVALID_NAME, EINVAL},
    {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_NOT_READY, EIO},
    {ERROR_CRC, EIO},
    {ERROR_SEEK, EIO},
    {ERROR_SECTOR_NOT_FOUND, EIO},
    {ERROR_WRITE_FAULT, EIO},
    {ERROR_READ_FAULT, EIO},
    {ERROR_GEN_FAILURE, EIO},
    {ERROR_IO_DEVICE, EIO},
    {ERROR_NOT_SUPPORTED, ENOTSUP},
    {ERROR_INVALID_FUNCTION, ENOTSUP},
};

}  // namespace

// The category tells the two outcomes apart: ERROR_DISK_FULL comes back as ENOSPC in the generic
// category, while a code outside the table keeps its own number in the system category and so
// never compares equal to an errno value there.
std::error_code windowsErrorCode(unsigned long windowsError) noexcept {
  for (const Mapping& mapping : kMappings) {
    if (mapping.windowsError == windowsError) return {mapping.errorNumber, std::generic_category()};
  }
  return {static_cast<int>(windowsError), std::system_category()};
}

void throwLastWindowsError(const char* what) {
  // The last error is read and translated before the exception is built, as later calls may
  // overwrite it. For the same reason a caller must come here directly after the call that failed.
  throw std::system_error(windowsErrorCode(::GetLastError()), what);
}

}  // namespace vorlant
