#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace vorlant {

// The two names a command line gives, spelled as typed. The file layer
// matches names regardless of the case of a-z, so these denote the same files
// as their upper-cased forms; the spelling as typed only decides between
// entries that differ in case, and how a new bulletin is spelled.
struct FileNames {
  std::string listing;
  std::string bulletin;
};

// Why a command text gives no pair of names.
enum class CommandLineError {
  kTooFewNames = 1,  // no blank after the first name
  kTooManyNames,     // a blank inside what would be the bulletin name
};

// Its message() is the sentence a user reads of the failure.
const std::error_category& commandLineCategory() noexcept;
std::error_code make_error_code(CommandLineError error) noexcept;

// The command text: the program's arguments joined with single blanks.
std::string joinArguments(int argc, const char* const* argv);

// Cuts the listing and bulletin names out of a command text. Leading blanks
// are skipped, a CR or NUL ends the text, and the listing name runs up to the
// first blank; the bulletin name is the rest without its leading blanks.
// Throws std::system_error with CommandLineError::kTooFewNames when the text
// holds no blank after its leading ones, and kTooManyNames when the bulletin
// name still holds a blank once the blanks at its end are left aside: no file
// name holds one, so the text gave more than two names.
FileNames cutFileNames(std::string_view commandText);

}  // namespace vorlant

template <>
struct std::is_error_code_enum<vorlant::CommandLineError> : std::true_type {};
