#include "textfile/file_name.h"
#include "textfile/valid_name.h"

namespace vorlant {
namespace {

// Windows matches names itself, ignoring their case as its users expect, so
// a name goes to the system as it was typed, less the blanks at its end.
// Either slash separates components; the characters Windows never allows in
// a name make it invalid here rather than a system failure. A colon stays:
// it follows a drive letter, and it names a stream of a file. Device names
// (NUL, CON, COM1) denote their devices, as everywhere on Windows.
constexpr std::string_view kSeparators = "/\\";
constexpr std::string_view kNeverInNames = "<>\"|?*";

}  // namespace

std::string resolveExistingName(std::string_view typed) {
  return std::string(validName(typed, kSeparators, kNeverInNames));
}

std::string resolveNameForCreate(std::string_view typed) {
  return std::string(validName(typed, kSeparators, kNeverInNames));
}

}  // namespace vorlant
