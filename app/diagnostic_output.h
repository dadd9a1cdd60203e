#pragma once

#include <string>
#include <vector>

namespace vorlant {

// Writes each line to standard error after "vorlant: " and before a line end,
// all in one write where the system takes it. A failure is ignored: standard
// error is where it would have been told.
void writeDiagnostics(const std::vector<std::string>& lines) noexcept;

}  // namespace vorlant
