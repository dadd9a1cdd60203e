#pragma once

#include <string_view>

namespace vorlant {

// What the signal handlers do to a terminal's output, on each platform. Both
// are async-signal-safe.

// Writes `bytes` to the terminal `fd` if it takes them at once: a handler
// must not wait, and a terminal paused with Ctrl-S takes nothing.
void writeIfTakenAtOnce(int fd, std::string_view bytes) noexcept;

// Restarts the terminal's output if it was paused (Ctrl-S), so that what a
// run that is asked to stop still writes can get through. Only in the
// foreground: from the background the attempt would stop the process.
void restartPausedOutput(int fd) noexcept;

}  // namespace vorlant
