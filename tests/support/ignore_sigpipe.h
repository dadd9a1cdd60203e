#pragma once

#include <memory>

namespace vorlant::testing {

// While it lives, a write to a pipe nobody reads fails with EPIPE instead of
// ending the test process. Windows has no such signal: there the write
// fails anyway.
class IgnoreSigpipe {
 public:
  IgnoreSigpipe();
  IgnoreSigpipe(const IgnoreSigpipe&) = delete;
  IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;
  ~IgnoreSigpipe();

 private:
  struct Previous;
  std::unique_ptr<Previous> previous_;
};

}  // namespace vorlant::testing
