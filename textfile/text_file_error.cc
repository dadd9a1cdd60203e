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
        return "Listing and bulletin are the same file";
      case TextFileError::kStandardOutput:
        return "The file is also standard output";
      case TextFileError::kStandardError:
        return "The file is also standard error";
      case TextFileError::kInUse:
        return "Another run is writing the file";
      case TextFileError::kLineTooLong:
        return "Line too long";
      case TextFileError::kLineTooLongWithLineFeeds:
        return "Line too long, with LF bytes in it";
      case TextFileError::kReadPastEnd:
        return "Read past end of file";
    }
    return "Unknown text file error";
  }
};

}  // namespace

const std::error_category& textFileCategory() noexcept {
  static const TextFileCategory category;
  return category;
}

std::error_code make_error_code(TextFileError error) noexcept {
  return {static_cast<int>(error), textFileCategory()};
}

}  // namespace vorlant
