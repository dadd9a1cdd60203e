#include "tests/support/ignore_sigpipe.h"

// A write to a pipe whose reader has gone fails with ERROR_NO_DATA, which the
// program reads as EPIPE; no signal is raised, so there is nothing to ignore.
namespace vorlant::testing {

struct IgnoreSigpipe::Previous {};

IgnoreSigpipe::IgnoreSigpipe() = default;

IgnoreSigpipe::~IgnoreSigpipe() = default;

}  // namespace vorlant::testing
