#pragma once

// For a child between fork and exec (async-signal-safe): makes io_uring
// refused to this process and everything it runs, as a sandbox that forbids
// it does (a seccomp filter that fails io_uring_setup with EPERM), so that
// the program takes the path it takes there. True when io_uring is refused
// from now on: by the filter, or already by the system (user-mode
// emulation, for one, has no io_uring).
bool refuseIoUring() noexcept;
