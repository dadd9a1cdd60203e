/*
 * Joins the program's arguments into one command text and cuts that text at its blanks into a
 * listing name and a bulletin name. Because the cut sees only the joined text, a blank inside an
 * argument separates names too. Failures leave as std::system_error, worded by the category
 * defined here.
 */
#include "conversion/command_text.h"

#include <algorithm>

namespace vorlant {
namespace {

constexpr std::string_view kCommandForm = " (vorlant LISTING BULLETIN)";

class CommandLineCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "command line"; }

  std::string message(int condition) const override {
    switch (static_cast<CommandLineError>(condition)) {
      case CommandLineError::kTooFewNames:
        return "need a listing name and a bulletin name" + std::string(kCommandForm);
      case CommandLineError::kTooManyNames:
        return "more than two names given" + std::string(kCommandForm) +
               "; a name cannot hold a blank";
    }
    return "unknown command line error";
  }
};

}  // namespace

const std::error_category& commandLineCategory() noexcept {
  // Error categories compare by address, so every code must refer to this one object.
  static const CommandLineCategory category;
  return category;
}

std::error_code make_error_code(CommandLineError error) noexcept {
  return {static_cast<int>(error), commandLineCategory()};
}

std::string joinArguments(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

FileNames cutFileNames(std::string_view commandText) {
  const std::size_t start = commandText.find_first_not_of(' ');
  if (start == std::string_view::npos) throw std::system_error(CommandLineError::kTooFewNames);
  std::string_view text = commandText.substr(start);
  // The explicit length keeps the NUL in the set. Cutting before the blank search makes "list\r
  // bull" too few names.
  text = text.substr(0, text.find_first_of(std::string_view("\r\0", 2)));

  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) throw std::system_error(CommandLineError::kTooFewNames);
  std::string_view bulletin = text.substr(blank);
  // With only blanks left the search gives npos; min turns that into the whole size, leaving an
  // empty name.
  bulletin.remove_prefix(std::min(bulletin.find_first_not_of(' '), bulletin.size()));
  const std::string_view bulletinProper = bulletin.substr(0, bulletin.find_last_not_of(' ') + 1);
  if (bulletinProper.find(' ') != std::string_view::npos) {
    throw std::system_error(CommandLineError::kTooManyNames);
  }
  return FileNames{std::string(text.substr(0, blank)), std::string(bulletin)};
}

}  // namespace vorlant
