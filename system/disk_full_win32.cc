#include "system/system_error.h"

namespace vorlant {

// Windows's full disk and exceeded quota arrive here already mapped to ENOSPC
// (windows_error.h), and a file too large to EFBIG.
bool isDiskFull(const std::error_code& error) noexcept {
  return error == std::errc::no_space_on_device || error == std::errc::file_too_large;
}

}  // namespace vorlant
