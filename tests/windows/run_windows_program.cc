/*
 * Runs a Windows program with its standard handles tied to files and returns its exit code and
 * output. Files, unlike pipes, need no reader while the program runs, so waiting with a timeout is
 * enough. The parent's handles are closed before the captures are read back, and the temporary
 * directory goes when the function returns.
 */
#include "tests/windows/run_windows_program.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

#include "system/windows_error.h"
#include "system/windows_path.h"
#include "tests/support/temp_directory.h"

namespace vorlant::testing {
namespace {

// Quoted where it holds a blank, by the rules CommandLineToArgvW reads.
std::wstring quoted(const std::string& argument) {
  const std::wstring wide = toUtf16(argument);
  // An empty argument must be quoted too, or it would vanish from the command line.
  if (!wide.empty() && wide.find_first_of(L" \t\"") == std::wstring::npos) return wide;
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : wide) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only before a quote: there each is doubled and one more escapes
    // the quote, so one backslash and a quote become three and a quote. Elsewhere they are copied
    // as they are.
    text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    text += c;
  }
  // Trailing backslashes are doubled, or the last would escape the closing quote.
  text.append(2 * backslashes, L'\\');
  return text + L"\"";
}

class InheritedHandle {
 public:
  InheritedHandle(const std::wstring& path, DWORD access, DWORD disposition) {
    // TRUE makes the handle inheritable, without which the child could not use it.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    handle_ =
        ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      &inherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) throwLastWindowsError("CreateFileW");
  }
  InheritedHandle(const InheritedHandle&) = delete;
  InheritedHandle& operator=(const InheritedHandle&) = delete;
  ~InheritedHandle() { ::CloseHandle(handle_); }
  HANDLE get() const noexcept { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

WindowsRunResult runWindowsProgram(const WindowsCommand& command) {
  const TempDirectory captures;
  const std::string outputPath = command.outputFile.value_or(captures / "output");
  const std::string errorPath = captures / "error";
  WindowsRunResult result;
  {
    const InheritedHandle input(toUtf16(command.inputFile.value_or("NUL")), GENERIC_READ,
                                OPEN_EXISTING);
    // OPEN_ALWAYS keeps what an existing output file holds, while the error capture starts empty.
    const InheritedHandle output(toUtf16(outputPath), GENERIC_WRITE, OPEN_ALWAYS);
    const InheritedHandle error(toUtf16(errorPath), GENERIC_WRITE, CREATE_ALWAYS);
    std::wstring line = quoted(command.program);
    for (const std::string& argument : command.arguments) line += L" " + quoted(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = output.get();
    startup.hStdError = error.get();
    PROCESS_INFORMATION process{};
    const std::wstring folder = toUtf16(command.workingDirectory);
    // The command line is passed as a writable buffer because CreateProcessW may change it. An
    // empty folder means the child starts in the parent's.
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
      throwLastWindowsError("CreateProcessW");
    }
    ::CloseHandle(process.hThread);
    if (::WaitForSingleObject(process.hProcess, command.timeoutMilliseconds) == WAIT_TIMEOUT) {
      // TerminateProcess() only starts the ending, so a second wait follows before the exit code
      // is read.
      result.timedOut = true;
      ::TerminateProcess(process.hProcess, 255);
      ::WaitForSingleObject(process.hProcess, INFINITE);
    }
    ::GetExitCodeProcess(process.hProcess, &result.exitCode);
    ::CloseHandle(process.hProcess);
  }
  // With an output file named by the caller, the output stays there and is not copied into the
  // result.
  if (!command.outputFile) result.output = readFile(outputPath);
  result.errorOutput = readFile(errorPath);
  return result;
}

}  // namespace vorlant::testing
