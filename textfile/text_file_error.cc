/*
 * Gives the text file errors their place in the standard error_code system. make_error_code pairs
 * a TextFileError with the one category object, whose message() turns the number back into text,
 * leaving the places in braces for the caller to fill.
 */
#include "textfile/text_file_error.h"

#include <string>

namespace vorlant {
namespace {

class TextFileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "textfile"; }

  std::string message(int condition) const override {
    switch (static_cast<TextFileError>(condition)) {
      case TextFileError::kInvalidName:
        return "Invalid file name";
      case TextFileError::kSameFile:
        return "the bulletin {name} is the listing itself";
      case TextFileError::kStandardOutput:
        return "the {file} {name} is the program's own standard output";
      case TextFileError::kStandardError:
        return "the bulletin {name} is the program's own standard error";
      case TextFileError::kInUse:
        return "another run is writing the bulletin {name}";
      case TextFileError::kLineTooLong:
        return "line {line} of {name} is longer than {longest} bytes";
      case TextFileError::kLineTooLongWithLineFeeds:
        return message(static_cast<int>(TextFileError::kLineTooLong)) + "; it " +
               std::string(kLineFeedsAdvice);
      case TextFileError::kReadPastEnd:
        return "listing {name} ends after line {lines read}";
    }
    // Reached for a number that is no enumerator, since an error_code can carry any int.
    return "unknown text file error";
  }
};

}  // namespace

const std::error_category& textFileCategory() noexcept {
  // Categories compare by address, so all codes must share this one object; it is built on first
  // use.
  static const TextFileCategory category;
  return category;
}

std::error_code make_error_code(TextFileError error) noexcept {
  return {static_cast<int>(error), textFileCategory()};
}

}  // namespace vorlant
