#pragma once

namespace vorlant {

// Windows only: the console control handler that SignalGuard installs
// (signal_guard.h). Returns nonzero, as the system expects of a handler
// that took the event. Visible for tests, which call it as the system
// would where the system cannot deliver the event (Wine cannot send
// Ctrl-Break, nor close a console window).
int handleConsoleControlEvent(unsigned long event) noexcept;

}  // namespace vorlant
