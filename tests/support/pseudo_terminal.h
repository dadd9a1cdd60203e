#pragma once

#include <optional>
#include <string>

namespace vorlant::testing {

// Why no pseudo-terminal can be had here (a bare chroot without /dev/pts),
// for the tests that need one to skip with; nullopt when one can.
std::optional<std::string> whyNoPseudoTerminal();

// For the first line of a GoogleTest test that needs a pseudo-terminal:
// skips it, with the reason, where none can be had.
#define VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL()                                          \
  if (const std::optional<std::string> why = ::vorlant::testing::whyNoPseudoTerminal()) \
  GTEST_SKIP() << *why

// A pseudo-terminal pair: terminal() behaves as a real terminal for the code
// under test, and type() puts keys into it as a user at its keyboard would.
class PseudoTerminal {
 public:
  PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;
  ~PseudoTerminal();

  int terminal() const noexcept { return slave_; }
  // Types `keys` into the terminal.
  void type(const std::string& keys);
  // What a reader of terminal() gets next, up to and including a line end;
  // gives up with what it has when nothing more arrives within seconds.
  std::string readTypedLine();

 private:
  int master_ = -1;
  int slave_ = -1;
};

}  // namespace vorlant::testing
