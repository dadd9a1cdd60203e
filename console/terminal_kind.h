#pragma once

namespace vorlant {

// Whether `fd` is a terminal a person sits at: a terminal device on POSIX
// systems, a console on Windows (where the C runtime's isatty() also says
// yes for NUL and other character devices).
bool isTerminal(int fd) noexcept;

// Whether the terminal `fd` draws the colours and cursor moves of ANSI
// control sequences: on POSIX systems when TERM names a terminal that is not
// "dumb", on Windows when the console has virtual-terminal processing on.
bool drawsControlSequences(int fd) noexcept;

}  // namespace vorlant
