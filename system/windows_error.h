#pragma once

#include <system_error>

// Windows only: the Win32 error codes, told as the errno values the rest of
// the program knows, so that every failure reads as it does on Linux.
namespace vorlant {

// The errno value for a Win32 error code; the system's own code in
// std::system_category() for one that has no errno counterpart.
std::error_code windowsErrorCode(unsigned long windowsError) noexcept;

// Throws std::system_error for GetLastError().
[[noreturn]] void throwLastWindowsError(const char* what);

}  // namespace vorlant
