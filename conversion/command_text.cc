#include "conversion/command_text.h"

#include <algorithm>

namespace vorlant {

std::string joinArguments(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

std::optional<FileNames> cutFileNames(std::string_view commandText) {
  const std::size_t start = commandText.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view text = commandText.substr(start);
  text = text.substr(0, text.find_first_of(std::string_view("\r\0", 2)));

  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  std::string_view bulletin = text.substr(blank);
  bulletin.remove_prefix(std::min(bulletin.find_first_not_of(' '), bulletin.size()));
  return FileNames{std::string(text.substr(0, blank)), std::string(bulletin)};
}

}  // namespace vorlant
