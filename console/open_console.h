#pragma once

#include <memory>

#include "console/console.h"

namespace vorlant {

// The console for this process, chosen once: a TerminalConsole when standard
// output is a terminal that draws control sequences (console/terminal_kind.h),
// else a PlainConsole. Either waits for keys only when standard input and standard
// output are both terminals.
std::unique_ptr<Console> openConsole();

}  // namespace vorlant
