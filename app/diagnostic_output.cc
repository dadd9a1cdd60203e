#include "app/diagnostic_output.h"

#include <unistd.h>

#include <exception>
#include <string_view>

#include "system/write_some.h"

namespace vorlant {

void writeDiagnostics(const std::vector<std::string>& lines) noexcept {
  try {
    std::string text;
    for (const std::string& line : lines) text.append("vorlant: ").append(line).append("\n");
    writeStandardError(text);
  } catch (const std::exception&) {
    // No memory for the text: the exit status still tells.
  }
}

void writeStandardError(std::string_view text) noexcept {
  try {
    while (!text.empty()) text.remove_prefix(writeSome(STDERR_FILENO, text));
  } catch (const std::exception&) {
    // Standard error is where it would have been told.
  }
}

}  // namespace vorlant
