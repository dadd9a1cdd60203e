/*
 * Treats an exceeded quota as a full disk too, comparing EDQUOT by value because std::errc lacks
 * it.
 */
#include <cerrno>

#include "system/system_error.h"

namespace vorlant {

bool isDiskFull(const std::error_code& error) noexcept {
  return error == std::errc::no_space_on_device || error == std::errc::file_too_large ||
         (error.category() == std::generic_category() && error.value() == EDQUOT);
}

}  // namespace vorlant
