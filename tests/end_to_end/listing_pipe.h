#pragma once

#include <string>

#include "system/file_descriptor.h"
#include "tests/run_program/run_program.h"

namespace vorlant::testing {

// A listing fed through a FIFO, so that a test can catch the run in the
// middle, waiting for the rest of it.
class ListingPipe {
 public:
  // Makes the FIFO at `path`; throws std::system_error when it cannot.
  explicit ListingPipe(std::string path);

  // Waits for the program to open the listing, then holds the writing end.
  void connect();

  void write(const std::string& bytes);

  // The end of the listing.
  void close() { writer_ = FileDescriptor(); }

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  FileDescriptor writer_;
};

// Starts a run on a FIFO listing and returns once the program has converted
// `head` and sleeps waiting to see whether more of the listing follows.
void startRunWaitingForMore(PtySession& session, ListingPipe& listing, const std::string& head);
// The same for the program running as process `program`, a shell's job.
void startRunWaitingForMore(pid_t program, ListingPipe& listing, const std::string& head);

}  // namespace vorlant::testing
