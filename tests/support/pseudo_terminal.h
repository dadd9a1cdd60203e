#pragma once

#include <string>

namespace vorlant::testing {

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
