#include "app/diagnostic_output.h"

#include <unistd.h>

#include <cerrno>
#include <exception>
#include <string_view>

namespace vorlant {

void writeDiagnostics(const std::vector<std::string>& lines) noexcept {
  try {
    std::string text;
    for (const std::string& line : lines) text.append("vorlant: ").append(line).append("\n");
    std::string_view left = text;
    while (!left.empty()) {
      const ssize_t written = ::write(STDERR_FILENO, left.data(), left.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;
      left.remove_prefix(static_cast<std::size_t>(written));
    }
  } catch (const std::exception&) {
    // No memory for the text: the exit status still tells.
  }
}

}  // namespace vorlant
