#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorlant::testing {

// A run of a Windows program with standard input from NUL and standard
// error captured.
struct WindowsCommand {
  std::string program;
  std::vector<std::string> arguments;
  // Empty: the caller's folder.
  std::string workingDirectory{};
  // Standard output goes to this file (such as "NUL") when set, and is
  // captured otherwise.
  std::optional<std::string> outputFile{};
  // Standard input comes from this file instead of NUL when set.
  std::optional<std::string> inputFile{};
  // The program is ended with this exit code when it runs longer (ms).
  unsigned long timeoutMilliseconds = 20000;
};

struct WindowsRunResult {
  std::string output;
  std::string errorOutput;
  unsigned long exitCode = 0;
  bool timedOut = false;
};

// Starts `command` and waits for it to end. Throws std::system_error when
// it cannot be started.
WindowsRunResult runWindowsProgram(const WindowsCommand& command);

}  // namespace vorlant::testing
