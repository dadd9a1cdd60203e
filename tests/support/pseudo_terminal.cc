/*
 * Opens pseudo-terminal pairs for tests: keys written to the master side pass through the
 * terminal's line handling and are read from the slave side. Both descriptors belong to the
 * object.
 */
#include "tests/support/pseudo_terminal.h"

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "system/system_error.h"

namespace vorlant::testing {

// Finds out by opening a pair and closing it again.
std::optional<std::string> whyNoPseudoTerminal() {
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    return std::string("no pseudo-terminal can be had here (openpty: ") + std::strerror(errno) +
           ")";
  }
  ::close(master);
  ::close(slave);
  return std::nullopt;
}

PseudoTerminal::PseudoTerminal() {
  if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) throwSystemError("openpty");
}

PseudoTerminal::~PseudoTerminal() {
  ::close(slave_);
  ::close(master_);
}

void PseudoTerminal::type(const std::string& keys) {
  if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throwSystemError("write to terminal");
  }
}

std::string PseudoTerminal::readTypedLine() {
  std::string typed;
  // In the default mode "ls\r" arrives as "ls\n" and ends the loop. In a mode that keeps the
  // carriage return no newline comes, and the loop ends when poll() has waited 5 seconds.
  while (typed.empty() || typed.back() != '\n') {
    pollfd ready{slave_, POLLIN, 0};
    if (::poll(&ready, 1, 5000) != 1) break;
    char buffer[256];
    const ssize_t got = ::read(slave_, buffer, sizeof buffer);
    if (got <= 0) break;
    typed.append(buffer, static_cast<std::size_t>(got));
  }
  return typed;
}

}  // namespace vorlant::testing
