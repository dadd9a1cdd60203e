#pragma once

#include <system_error>

namespace vorlant {

// Throws std::system_error for the calling thread's errno.
[[noreturn]] void throwSystemError(const char* what);
[[noreturn]] void throwSystemError(int errorNumber, const char* what);

// True for the failures that mean the disk, or the user's share of it, is
// full.
bool isDiskFull(const std::error_code& error) noexcept;

}  // namespace vorlant
