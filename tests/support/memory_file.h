#pragma once

#include <string>
#include <string_view>

#include "system/file_descriptor.h"

namespace vorlant::testing {

// A regular file that lives in memory only and goes with the object. The
// code under test opens it by path() as it would open any file; the test
// fills it and reads it back without a file system in between.
class MemoryFile {
 public:
  // `name` only labels the file in /proc. Throws std::system_error.
  explicit MemoryFile(const char* name);

  int fd() const noexcept { return file_.get(); }
  // A name that opens this file.
  const std::string& path() const noexcept { return path_; }

  // Makes the file hold exactly `bytes`, and the descriptor's offset 0.
  void replace(std::string_view bytes);
  // Every byte the file holds.
  std::string contents() const;

  // For a file written through fd() again and again: rewind() puts the
  // descriptor's offset back to 0 and keeps the old bytes (cheaper than
  // emptying it), and written() gives what was written since.
  void rewind();
  std::string written() const;

 private:
  std::string bytesBefore(std::size_t size) const;

  FileDescriptor file_;
  std::string path_;
};

}  // namespace vorlant::testing
