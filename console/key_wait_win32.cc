#include <io.h>
#include <windows.h>

#include "console/key_wait.h"
#include "system/stop_request.h"

namespace vorlant {
namespace {

// How often the wait looks for a stop request: a console's input can be
// waited on, but not together with a request a control handler makes.
constexpr DWORD kStopCheckMilliseconds = 50;

// Shift, Ctrl, Alt and the lock keys alone are no key press to a user.
bool isKeyPress(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
  switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return false;
  }
  return true;
}

// The console input's mode for single keys, put back on every path.
class SingleKeyMode {
 public:
  explicit SingleKeyMode(HANDLE input) noexcept : input_(input) {
    if (!::GetConsoleMode(input_, &saved_)) return;
    changed_ = ::SetConsoleMode(
        input_, saved_ & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
  }
  SingleKeyMode(const SingleKeyMode&) = delete;
  SingleKeyMode& operator=(const SingleKeyMode&) = delete;
  ~SingleKeyMode() {
    if (changed_) ::SetConsoleMode(input_, saved_);
  }

 private:
  HANDLE input_;
  DWORD saved_ = 0;
  bool changed_ = false;
};

}  // namespace

void waitForKeyPress(int keyboardFd) noexcept {
  const auto input = reinterpret_cast<HANDLE>(::_get_osfhandle(keyboardFd));
  if (input == INVALID_HANDLE_VALUE) return;
  const SingleKeyMode singleKeys(input);
  for (;;) {
    if (stopRequested()) return;
    const DWORD ready = ::WaitForSingleObject(input, kStopCheckMilliseconds);
    if (ready == WAIT_TIMEOUT) continue;
    if (ready != WAIT_OBJECT_0) return;
    INPUT_RECORD record{};
    DWORD got = 0;
    if (!::ReadConsoleInputW(input, &record, 1, &got)) return;
    if (got == 1 && isKeyPress(record)) break;
  }
  // The rest of the whole key: what came with it (text pasted at once, the
  // key's release) is already queued, and goes with it.
  DWORD queued = 0;
  while (::GetNumberOfConsoleInputEvents(input, &queued) && queued > 0) {
    INPUT_RECORD record{};
    DWORD got = 0;
    if (!::ReadConsoleInputW(input, &record, 1, &got)) break;
  }
}

}  // namespace vorlant
