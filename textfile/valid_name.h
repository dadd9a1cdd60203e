#pragma once

#include <string_view>

namespace vorlant {

// `typed` without the blanks at its end. Throws std::system_error with
// TextFileError::kInvalidName when that is empty, holds a byte below 0x20 or
// 0x7F or one of `alsoInvalid`, or ends in one of `separators`.
std::string_view validName(std::string_view typed, std::string_view separators,
                           std::string_view alsoInvalid = {});

}  // namespace vorlant
