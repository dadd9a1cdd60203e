/*
 * Ignores SIGPIPE for the whole process and later restores the action it replaced, so objects that
 * overlap must end in reverse order.
 */
#include <signal.h>

#include "tests/support/ignore_sigpipe.h"

namespace vorlant::testing {

struct IgnoreSigpipe::Previous {
  struct sigaction action {};
};

IgnoreSigpipe::IgnoreSigpipe() : previous_(std::make_unique<Previous>()) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous_->action);
}

IgnoreSigpipe::~IgnoreSigpipe() { ::sigaction(SIGPIPE, &previous_->action, nullptr); }

}  // namespace vorlant::testing
