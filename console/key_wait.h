#pragma once

namespace vorlant {

// Waits for one key press on the terminal `keyboardFd`, with neither echo nor
// Enter needed, and consumes the whole key: the rest of the sequence that a
// cursor or function key sends, or of text pasted at once, is read and
// thrown away with it, so that none of it reaches whoever reads the terminal
// next. Returns at once if the wait is interrupted by a stop request. The
// terminal's mode is put back on every path.
void waitForKeyPress(int keyboardFd) noexcept;

}  // namespace vorlant
