/*
 * Makes a uniquely named file, optionally fills it, and unlinks it on destruction, keeping just
 * the path between those steps.
 */
#include "bench/scratch_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "system/file_descriptor.h"
#include "system/output_buffer.h"
#include "system/system_error.h"

namespace vorlant::bench {
namespace {

std::string scratchDirectory() {
  struct stat status {};
  if (::stat("/dev/shm", &status) == 0 && S_ISDIR(status.st_mode)) return "/dev/shm";
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

}  // namespace

// mkstemp overwrites the six X's in place, so path_ holds the real name afterwards.
ScratchFile::ScratchFile() : path_(scratchDirectory() + "/vorlant-bench-XXXXXX") {
  FileDescriptor file(::mkstemp(path_.data()));
  if (!file.isOpen()) throwSystemError("mkstemp");
  file.close();
}

// Once the delegated constructor returns, the destructor runs even if this body throws, so a
// failed write still removes the file.
ScratchFile::ScratchFile(std::string_view bytes) : ScratchFile() {
  FileDescriptor file(::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (!file.isOpen()) throwSystemError("open");
  OutputBuffer out(file.get());
  out.append(bytes);
  out.flush();
  file.close();
}

ScratchFile::~ScratchFile() { ::unlink(path_.c_str()); }

}  // namespace vorlant::bench
