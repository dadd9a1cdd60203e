#include <windows.h>

#include "system/stop_request.h"

namespace vorlant {

// On Windows a stop is requested by a console control event: its number is
// the event's plus one, as 0 means no request (app/signal_guard_win32.cc).
std::string stopCauseName(int signalNumber) {
  switch (signalNumber - 1) {
    case CTRL_BREAK_EVENT:
      return "Ctrl-Break";
    case CTRL_CLOSE_EVENT:
      return "the console window closing";
    case CTRL_LOGOFF_EVENT:
      return "the user logging off";
    case CTRL_SHUTDOWN_EVENT:
      return "the system shutting down";
  }
  return "console event " + std::to_string(signalNumber - 1);
}

}  // namespace vorlant
