#pragma once

namespace vorlant {

// The process's request to draw the whole screen again, made from a signal
// handler when the process goes on in the foreground after a stop: meanwhile
// the shell has written on the screen (its job-control lines, a prompt, what
// was typed there), and the run's later drawings would land among them.

// Async-signal-safe.
void requestRedraw() noexcept;

// True once after each request: the caller draws the screen afresh.
bool takeRedrawRequest() noexcept;

}  // namespace vorlant
