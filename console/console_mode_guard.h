#pragma once

namespace vorlant {

// Windows only: the modes of the console a run draws on, for as long as the
// guard lives, put back on every path:
// - on the output, virtual-terminal processing, so that the control
//   sequences draw colours and move the cursor (console/terminal_kind.h
//   tells a console that refuses it), and UTF-8 as its code page, so that
//   the names in diagnostics show as they were typed;
// - on the input, no echo, so that keys typed during the run stay off the
//   screen it draws; they stay queued for whoever reads next.
// Does nothing for a descriptor that is not a console.
class ConsoleModeGuard {
 public:
  ConsoleModeGuard(int inputFd, int outputFd) noexcept;
  ConsoleModeGuard(const ConsoleModeGuard&) = delete;
  ConsoleModeGuard& operator=(const ConsoleModeGuard&) = delete;
  ~ConsoleModeGuard();

 private:
  struct Mode {
    void* handle = nullptr;
    unsigned long saved = 0;
    bool changed = false;
  };
  static Mode change(int fd, unsigned long on, unsigned long off) noexcept;
  static void putBack(const Mode& mode) noexcept;

  Mode input_;
  Mode output_;
  unsigned int savedCodePage_ = 0;
};

}  // namespace vorlant
