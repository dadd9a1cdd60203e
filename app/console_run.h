#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vorlant {

// Runs one conversion on the console openConsole() chooses, with the command
// text that `commandText` gives, and returns the exit status. A failure
// before the run could start (no memory for the screen's buffer or for the
// run) is told on standard error at once, with nothing drawn yet; the run's
// own diagnostics go into `diagnostics`, for the caller to write once the
// console has given the terminal back.
int runOnConsole(const std::function<std::string()>& commandText,
                 std::vector<std::string>& diagnostics) noexcept;

}  // namespace vorlant
