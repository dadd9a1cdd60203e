#include "console/terminal_mode_guard.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

#include "console/key_wait.h"

namespace vorlant {
namespace {

// A job in the background may not change its terminal: the attempt would stop
// it with SIGTTOU, so that a run started with "&" would never finish. Keys
// typed meanwhile go to the foreground job, so there is no echo to keep off
// the screen either, and the job in the foreground has set the mode it wants.
bool inBackground(int fd) noexcept {
  const pid_t foreground = ::tcgetpgrp(fd);
  return foreground != -1 && foreground != ::getpgrp();
}

termios withFlagsOff(termios mode, tcflag_t localFlagsOff) noexcept {
  mode.c_lflag &= ~localFlagsOff;
  if ((localFlagsOff & ICANON) != 0) {
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
  }
  return mode;
}

// The active guards, the first made first, for the signal handlers. Guards
// live on the stack, so they come and go last in, first out. Lock-free, so
// that a handler may read them.
constexpr std::size_t kMaxGuards = 4;
std::atomic<const TerminalModeGuard*> guards[kMaxGuards];
std::atomic<std::size_t> guardCount{0};
static_assert(std::atomic<const TerminalModeGuard*>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);

// How long the rest of a key may take to follow its first byte: a terminal
// sends a cursor or function key, and a paste, in one go, so it is all there
// within this. Short enough to be no wait for a person.
constexpr int kRestOfKeyMilliseconds = 50;

}  // namespace

TerminalModeGuard::TerminalModeGuard(int fd, tcflag_t localFlagsOff) noexcept
    : fd_(fd), localFlagsOff_(localFlagsOff) {
  if (::tcgetattr(fd_, &saved_) != 0 || inBackground(fd_)) return;
  const termios changed = withFlagsOff(saved_, localFlagsOff_);
  // TCSANOW rather than TCSAFLUSH: keys typed so far must not be thrown away.
  active_ = ::tcsetattr(fd_, TCSANOW, &changed) == 0;
  const std::size_t count = guardCount.load();
  if (active_ && count < kMaxGuards) {
    guards[count] = this;
    guardCount = count + 1;
  }
}

TerminalModeGuard::~TerminalModeGuard() {
  const std::size_t count = guardCount.load();
  if (count != 0 && guards[count - 1].load() == this) {
    guardCount = count - 1;
    guards[count - 1] = nullptr;
  }
  restore();
}

void TerminalModeGuard::reapply() const noexcept {
  termios current{};
  if (!active_ || inBackground(fd_) || ::tcgetattr(fd_, &current) != 0) return;
  const termios changed = withFlagsOff(current, localFlagsOff_);
  ::tcsetattr(fd_, TCSANOW, &changed);
}

void TerminalModeGuard::restore() const noexcept {
  if (active_ && !inBackground(fd_)) ::tcsetattr(fd_, TCSANOW, &saved_);
}

void TerminalModeGuard::restoreAll() noexcept {
  for (std::size_t i = guardCount.load(); i-- > 0;) {
    if (const TerminalModeGuard* guard = guards[i].load()) guard->restore();
  }
}

void TerminalModeGuard::reapplyAll() noexcept {
  const std::size_t count = guardCount.load();
  for (std::size_t i = 0; i < count; ++i) {
    if (const TerminalModeGuard* guard = guards[i].load()) guard->reapply();
  }
}

void waitForKeyPress(int keyboardFd) noexcept {
  const TerminalModeGuard singleKeys(keyboardFd, ECHO | ICANON);
  // Whatever the key sent at once; an interruption ends the wait.
  char keys[256];
  if (::read(keyboardFd, keys, sizeof keys) <= 0) return;
  // What follows closely is the rest of the same key or paste.
  for (;;) {
    pollfd more{keyboardFd, POLLIN, 0};
    if (::poll(&more, 1, kRestOfKeyMilliseconds) != 1) return;
    if (::read(keyboardFd, keys, sizeof keys) <= 0) return;
  }
}

}  // namespace vorlant
