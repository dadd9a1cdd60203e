// Loaded into the program under test with LD_PRELOAD, below the calls it
// watches, to catch the program at exact moments:
// - PROBE_STOP_BEFORE_CREATING=PATH: open(PATH) with O_CREAT first sends the
//   process SIGTERM, as a stop that comes just before the file is created.
// - PROBE_STOP_BEFORE_OPENING=PATH: the same for open(PATH) without O_CREAT,
//   as a stop that comes just before a FIFO with no writer is opened.
// - PROBE_STOP_BEFORE_READING=PATH: the first read() of a descriptor open on
//   PATH (an absolute path without links) first sends the process SIGTERM,
//   as a stop that comes just before a read that waits.
// - PROBE_OPENDIR_LOG=FILE: every directory opened with opendir() is noted
//   in FILE as one "device inode" line.
// - PROBE_STOP_AT_OPENDIR=N: the N-th opendir() sends the process SIGTERM
//   once the directory is open, as a stop that comes while it is read.
// Every call passes through to the system otherwise unchanged.

// Both open() and open64() are defined here, each under its own name: with
// 64-bit offsets the headers would give open() the name open64.
#undef _FILE_OFFSET_BITS

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using OpenFunction = int (*)(const char*, int, ...);
using OpendirFunction = DIR* (*)(const char*);

mode_t modeArgument(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

void stopIfCreating(const char* path, int flags) {
  const char* watched = std::getenv("PROBE_STOP_BEFORE_CREATING");
  if (watched != nullptr && (flags & O_CREAT) != 0 && std::strcmp(path, watched) == 0) {
    ::kill(::getpid(), SIGTERM);
  }
  watched = std::getenv("PROBE_STOP_BEFORE_OPENING");
  if (watched != nullptr && (flags & O_CREAT) == 0 && std::strcmp(path, watched) == 0) {
    ::kill(::getpid(), SIGTERM);
  }
}

int openThrough(const char* symbol, const char* path, int flags, mode_t mode) {
  const auto real = reinterpret_cast<OpenFunction>(::dlsym(RTLD_NEXT, symbol));
  stopIfCreating(path, flags);
  return real(path, flags, mode);
}

void noteDirectory(const char* path) {
  const char* log = std::getenv("PROBE_OPENDIR_LOG");
  struct stat status {};
  if (log == nullptr || ::stat(path, &status) != 0) return;
  const std::string line =
      std::to_string(status.st_dev) + " " + std::to_string(status.st_ino) + "\n";
  const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd == -1) return;
  [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
  ::close(fd);
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return openThrough("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return openThrough("open64", path, flags, mode);
}

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  using ReadFunction = ssize_t (*)(int, void*, size_t);
  static const auto realRead = reinterpret_cast<ReadFunction>(::dlsym(RTLD_NEXT, "read"));
  static bool stopped = false;
  const char* watched = std::getenv("PROBE_STOP_BEFORE_READING");
  if (watched != nullptr && !stopped) {
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
    if (length > 0 && std::string_view(path, static_cast<std::size_t>(length)) == watched) {
      stopped = true;
      ::kill(::getpid(), SIGTERM);
    }
  }
  return realRead(fd, buffer, count);
}

extern "C" DIR* opendir(const char* path) {
  static const auto realOpendir = reinterpret_cast<OpendirFunction>(::dlsym(RTLD_NEXT, "opendir"));
  // The program runs on one thread, so the count needs no lock.
  static int opened = 0;
  DIR* directory = realOpendir(path);
  if (directory == nullptr) return directory;
  noteDirectory(path);
  const char* stopAt = std::getenv("PROBE_STOP_AT_OPENDIR");
  if (stopAt != nullptr && ++opened == std::atoi(stopAt)) ::kill(::getpid(), SIGTERM);
  return directory;
}
