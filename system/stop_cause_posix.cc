/*
 * Names a stop signal by the C library's abbreviation, so 15 gives "SIGTERM", or by its number
 * when the library has none.
 */
#include <string.h>

#include "system/stop_request.h"

namespace vorlant {

std::string stopCauseName(int signalNumber) {
  const char* abbreviation = ::sigabbrev_np(signalNumber);
  if (abbreviation == nullptr) return "signal " + std::to_string(signalNumber);
  return std::string("SIG") + abbreviation;
}

}  // namespace vorlant
