#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlant {

// The two names a command line gives, spelled as typed. The file layer
// matches names regardless of the case of a-z, so these denote the same files
// as their upper-cased forms; the spelling as typed only decides between
// entries that differ in case, and how a new bulletin is spelled.
struct FileNames {
  std::string listing;
  std::string bulletin;
};

// The command text: the program's arguments joined with single blanks.
std::string joinArguments(int argc, const char* const* argv);

// Cuts the listing and bulletin names out of a command text. Leading blanks
// are skipped, a CR or NUL ends the text, and the listing name runs up to the
// first blank; the bulletin name is the rest without its leading blanks.
// Empty when the text holds no blank after its leading ones.
std::optional<FileNames> cutFileNames(std::string_view commandText);

}  // namespace vorlant
