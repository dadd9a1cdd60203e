#pragma once

namespace vorlant {

// Throws std::system_error for the calling thread's errno.
[[noreturn]] void throwSystemError(const char* what);
[[noreturn]] void throwSystemError(int errorNumber, const char* what);

}  // namespace vorlant
