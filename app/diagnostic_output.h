#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorlant {

// Writes each line to standard error after "vorlant: " and before a line end,
// all in one write where the system takes it. A failure is ignored: standard
// error is where it would have been told.
void writeDiagnostics(const std::vector<std::string>& lines) noexcept;

// Writes `text` to standard error as it is, allocating nothing: for when the
// text of a diagnostic could not even be put together. A failure is ignored.
void writeStandardError(std::string_view text) noexcept;

}  // namespace vorlant
