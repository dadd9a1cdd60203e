#pragma once

#include <signal.h>

namespace vorlant::testing {

// While it lives, a write to a pipe nobody reads fails with EPIPE instead of
// ending the test process.
class IgnoreSigpipe {
 public:
  IgnoreSigpipe() noexcept {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous_);
  }
  IgnoreSigpipe(const IgnoreSigpipe&) = delete;
  IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;
  ~IgnoreSigpipe() { ::sigaction(SIGPIPE, &previous_, nullptr); }

 private:
  struct sigaction previous_ {};
};

}  // namespace vorlant::testing
