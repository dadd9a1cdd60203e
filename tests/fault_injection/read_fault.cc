// Loaded into the program under test with LD_PRELOAD, below everything else
// that handles read(2): reads of the file named by READ_FAULT_FILE deliver its
// first READ_FAULT_AFTER_BYTES bytes, then fail with EIO as a failing disk
// would. Every other read passes through untouched.

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <string>

namespace {

using ReadFunction = ssize_t (*)(int, void*, std::size_t);

struct Fault {
  bool armed = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::size_t bytesLeft = 0;
};

Fault faultFromEnvironment() {
  Fault fault;
  const char* file = std::getenv("READ_FAULT_FILE");
  const char* after = std::getenv("READ_FAULT_AFTER_BYTES");
  struct stat status {};
  if (file == nullptr || after == nullptr || ::stat(file, &status) != 0) return fault;
  fault.armed = true;
  fault.device = status.st_dev;
  fault.inode = status.st_ino;
  fault.bytesLeft = std::stoul(after);
  return fault;
}

bool isTheFaultyFile(const Fault& fault, int fd) {
  struct stat status {};
  return fault.armed && ::fstat(fd, &status) == 0 && status.st_dev == fault.device &&
         status.st_ino == fault.inode;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, std::size_t count) {
  static const auto realRead = reinterpret_cast<ReadFunction>(::dlsym(RTLD_NEXT, "read"));
  // The program reads from one thread only, so the count needs no lock.
  static Fault fault = faultFromEnvironment();
  if (!isTheFaultyFile(fault, fd)) return realRead(fd, buffer, count);
  if (fault.bytesLeft == 0) {
    errno = EIO;
    return -1;
  }
  const ssize_t got = realRead(fd, buffer, std::min(count, fault.bytesLeft));
  if (got > 0) fault.bytesLeft -= static_cast<std::size_t>(got);
  return got;
}
