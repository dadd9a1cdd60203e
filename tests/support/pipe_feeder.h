#pragma once

#include <string>
#include <thread>

namespace vorlant::testing {

// Writes `bytes` into a pipe in chunks of random size (seeded by `seed`)
// from its own thread, so that a reader's reads end at arbitrary places,
// then closes it. The reader opens the pipe by readingEndName(): a
// /dev/fd name on POSIX systems, a named pipe on Windows. The destructor
// waits for the writer, which gives up once the reader has gone.
class PipeFeeder {
 public:
  PipeFeeder(std::string bytes, unsigned seed);
  PipeFeeder(const PipeFeeder&) = delete;
  PipeFeeder& operator=(const PipeFeeder&) = delete;
  ~PipeFeeder();

  std::string readingEndName() const;

 private:
  int ends_[2] = {-1, -1};  // POSIX: the pipe's ends
  std::string name_;
  std::thread writer_;
};

}  // namespace vorlant::testing
