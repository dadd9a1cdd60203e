/*
 * Builds the error, giving the name both to the base class's text and to its own copy.
 */
#include "textfile/file_error.h"

namespace vorlant {

FileError::FileError(std::error_code code, FileOperation operation, std::string_view name,
                     std::uint64_t lineNumber)
    : std::system_error(code, std::string(name)),
      operation_(operation),
      name_(name),
      lineNumber_(lineNumber) {}

}  // namespace vorlant
