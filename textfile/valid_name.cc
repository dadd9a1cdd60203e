/*
 * Trims trailing blanks before checking the name, so with separator '/' the input "a/ " fails just
 * as "a/" does.
 */
#include "textfile/valid_name.h"

#include <system_error>

#include "textfile/text_file_error.h"

namespace vorlant {

std::string_view validName(std::string_view typed, std::string_view separators,
                           std::string_view alsoInvalid) {
  while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
  const auto invalid = [] { throw std::system_error(TextFileError::kInvalidName); };
  if (typed.empty() || separators.find(typed.back()) != std::string_view::npos) invalid();
  for (const char c : typed) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and count as below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || alsoInvalid.find(c) != std::string_view::npos) invalid();
  }
  // Still points into the caller's characters, which must outlive it.
  return typed;
}

}  // namespace vorlant
