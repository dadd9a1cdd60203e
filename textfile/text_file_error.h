#pragma once

#include <string_view>
#include <system_error>

namespace vorlant {

// Failures of the text file layer that have no errno of their own. They travel
// in std::system_error like every other failure, so the top of the run handles
// one exception type.
enum class TextFileError {
  kInvalidName = 1,           // empty, a control byte, or a name ending in '/'
  kSameFile,                  // the bulletin would be the listing itself
  kStandardOutput,            // the listing or bulletin would be the file standard output goes to
  kStandardError,             // the bulletin would be the file standard error goes to
  kInUse,                     // another run holds the bulletin's lock: it is writing it
  kLineTooLong,               // a listing line longer than TextLineReader::kMaxLineLength
  kLineTooLongWithLineFeeds,  // the same, for a line that holds LF bytes
  kReadPastEnd,               // readLine() on a reader that has ended
};

// Its message() is the text a user reads. kInvalidName's is a reason, told
// after what was being done; the others are sentences whose places the teller
// fills: {name} (quoted), {file} ("listing" or "bulletin"), {line},
// {lines read} and {longest} (TextLineReader::kMaxLineLength).
const std::error_category& textFileCategory() noexcept;
std::error_code make_error_code(TextFileError error) noexcept;

// Told of a listing line holding LF bytes, after "it" or after where it is.
inline constexpr std::string_view kLineFeedsAdvice =
    "holds LF bytes, so the listing probably has Unix line ends;"
    " convert it with unix2dos (Debian package dos2unix)";

}  // namespace vorlant

template <>
struct std::is_error_code_enum<vorlant::TextFileError> : std::true_type {};
