#include "console/terminal_output.h"

namespace vorlant {

// Both serve job control and Ctrl-S, which a Windows console does not have:
// nothing stops the process and hands its console to a shell meanwhile, so
// the colour goes back with the console at the end, and the console's output
// never waits on a flow-control pause that a program could end.
void writeIfTakenAtOnce(int, std::string_view) noexcept {}

void restartPausedOutput(int) noexcept {}

}  // namespace vorlant
