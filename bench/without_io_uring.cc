// Runs a command where io_uring is refused, as in a sandbox that forbids it,
// so that the benchmark can time the path vorlant takes there:
//   without_io_uring COMMAND [ARGUMENT...]
// Exits with 126 when io_uring cannot be refused, 127 when COMMAND cannot
// be run.

#include <unistd.h>

#include <cstdio>

#include "tests/run_program/refuse_io_uring.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: without_io_uring COMMAND [ARGUMENT...]\n", stderr);
    return 2;
  }
  if (!refuseIoUring()) {
    std::fputs("without_io_uring: io_uring cannot be refused here\n", stderr);
    return 126;
  }
  ::execvp(argv[1], argv + 1);
  std::perror(argv[1]);
  return 127;
}
