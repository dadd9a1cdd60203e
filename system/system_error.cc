/*
 * Turns errno values into std::system_error in the generic category; the one-argument form passes
 * on the current errno.
 */
#include "system/system_error.h"

#include <cerrno>
#include <system_error>

namespace vorlant {

void throwSystemError(const char* what) { throwSystemError(errno, what); }

void throwSystemError(int errorNumber, const char* what) {
  throw std::system_error(errorNumber, std::generic_category(), what);
}

}  // namespace vorlant
