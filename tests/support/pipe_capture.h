#pragma once

#include <string>

namespace vorlant::testing {

// A pipe for code under test to write into, and the test to read back from.
// Both ends are closed when the object goes.
class PipeCapture {
 public:
  PipeCapture();
  PipeCapture(const PipeCapture&) = delete;
  PipeCapture& operator=(const PipeCapture&) = delete;
  ~PipeCapture();

  // The end to hand to the code under test.
  int writeFd() const noexcept { return write_; }

  // Everything written since the last call, without waiting for more.
  std::string take();

  // Later writes then fail with EPIPE (or raise SIGPIPE).
  void closeReadEnd() noexcept;

 private:
  int read_ = -1;
  int write_ = -1;
};

}  // namespace vorlant::testing
