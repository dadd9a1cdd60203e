/*
 * Opens a console, runs the conversion on it and maps the outcome to exit status 0 or 1; what is
 * thrown on the way ends here as a message on standard error.
 */
#include "app/console_run.h"

#include <exception>
#include <memory>
#include <new>

#include "app/diagnostic_output.h"
#include "console/open_console.h"
#include "conversion/conversion_run.h"

namespace vorlant {

int runOnConsole(const std::function<std::string()>& commandText,
                 std::vector<std::string>& diagnostics) noexcept {
  try {
    const std::unique_ptr<Console> console = openConsole();
    ConversionRun run(*console);
    // Called inside the try, so a failure to build the text is reported too.
    const RunOutcome outcome = run.run(commandText());
    diagnostics = run.takeDiagnostics();
    return outcome == RunOutcome::kFailed ? 1 : 0;
  } catch (const std::bad_alloc&) {
    // The run itself catches every failure; this is one before it could
    // start.
    writeStandardError("vorlant: out of memory\n");
  } catch (const std::exception& failure) {
    // Separate writes, since joining the text would allocate and could throw out of this noexcept
    // function.
    writeStandardError("vorlant: ");
    writeStandardError(failure.what());
    writeStandardError("\n");
  } catch (...) {
    writeStandardError("vorlant: failed for a reason it cannot name\n");
  }
  return 1;
}

}  // namespace vorlant
