/*
 * Only isTerminal() looks at the descriptor; drawsControlSequences() goes by TERM alone, so
 * callers need both answers.
 */
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "console/terminal_kind.h"

namespace vorlant {

bool isTerminal(int fd) noexcept { return ::isatty(fd) == 1; }

bool drawsControlSequences(int) noexcept {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

}  // namespace vorlant
